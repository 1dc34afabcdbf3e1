#pragma once

#include <QLayout>
#include <QList>

// A row of buttons that continues on further lines when the width is too small for all of
// them: in one line while they fit, otherwise in equal columns (four buttons go two by two, then
// one under the other). So a narrow window never cuts a button nor needs a sideways scroll bar.
class WrappingRowLayout final : public QLayout {
public:
    explicit WrappingRowLayout(QWidget *parent = nullptr);
    ~WrappingRowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem *itemAt(int index) const override { return items_.value(index); }
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Lays the shown items out in `rect` (or only measures when `apply` is false); returns the
    // height used.
    int arrange(const QRect &rect, bool apply) const;
    QList<QLayoutItem *> shown_items() const;

    QList<QLayoutItem *> items_;
};
