#pragma once

#include <QStyledItemDelegate>

class QLineEdit;

// The item grid's cell editor: the usual editor, larger and with a clear blue frame. Its larger
// font and frame need more room than a cell sized to the grid's own text, so the editor grows
// sideways over its neighbours until its whole text shows, and keeps growing while typing.
class ReceiptTableDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
};

// The width a line editor needs to show its whole text, frame and padding included.
int width_for_text(const QLineEdit *editor);
