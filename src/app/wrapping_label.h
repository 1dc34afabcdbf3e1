#pragma once

#include <QLabel>
#include <QStringList>

// A plain-text label that fits any text into the width its layout gives it: lines break between
// words, and inside a word too long for a line; past the line limit the last line ends in "…".
// Its width hint never depends on the text, so typing into a field that it mirrors never moves
// the columns around it. text() keeps the whole text, and a cut text shows whole as a tool tip.
class WrappingLabel final : public QLabel {
public:
    explicit WrappingLabel(QWidget *parent = nullptr);

    // At most this many lines (0: as many as the text needs).
    void set_line_limit(int lines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Lines {
        QStringList shown;
        bool cut = false; // the line limit left some text out
    };
    // The lines the text takes in `room` pixels of width.
    Lines lines_for(int room) const;
    // The width the text has inside the label now.
    int text_width() const;
    int height_of(int line_count) const;

    int line_limit_ = 0;
};
