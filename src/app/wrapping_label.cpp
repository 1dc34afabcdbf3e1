/*
 * Breaks a plain text into lines for a given width, and measures and paints the label from that
 * same result. The layout asks for a height by width, painting and the tool tip use the width the
 * label really has, and all three go through lines_for. Nothing is stored between calls, so a new
 * text, font or width needs no cache cleared.
 */
#include "app/wrapping_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

namespace {

// A few average characters: enough to stay readable, small enough never to widen a column.
constexpr int kHintCharacters = 8;

} // namespace

WrappingLabel::WrappingLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void WrappingLabel::set_line_limit(int lines)
{
    // A negative limit counts as 0, no limit. The height can change with it, so the layout is told
    // as well as the painter.
    line_limit_ = std::max(0, lines);
    updateGeometry();
    update();
}

QSize WrappingLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(fontMetrics().averageCharWidth() * kHintCharacters + 2 * margin() + margins.left()
            + margins.right(),
        height_of(1));
}

QSize WrappingLabel::sizeHint() const
{
    return minimumSizeHint();
}

int WrappingLabel::height_of(int line_count) const
{
    const QMargins margins = contentsMargins();
    const QFontMetrics metrics = fontMetrics();
    // Even an empty label keeps the height of one line. Further lines add the line spacing, which
    // includes the leading between lines.
    const int lines = std::max(1, line_count);
    return metrics.height() + (lines - 1) * metrics.lineSpacing() + 2 * margin() + margins.top()
        + margins.bottom();
}

int WrappingLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int room = width - margins.left() - margins.right() - 2 * margin();
    return height_of(static_cast<int>(lines_for(room).shown.size()));
}

// Takes off the same margins as heightForWidth; if the two differed, the painted lines could
// outnumber those the height was reserved for.
int WrappingLabel::text_width() const
{
    return contentsRect().width() - 2 * margin();
}

WrappingLabel::Lines WrappingLabel::lines_for(int room) const
{
    QString text = QLabel::text();
    // QTextLayout breaks a line at this separator but not at "\n". It is one character for
    // another, so positions stay the same.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    if (text.isEmpty() || room <= 0)
        return { { text } };

    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    int last_start = 0;
    bool cut = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        // Checked once a further line exists, so a text that fills the limit exactly is not cut.
        // With a limit of 2, only a third line sets the flag.
        if (line_limit_ > 0 && lines.size() == line_limit_) {
            cut = true;
            break;
        }
        last_start = line.textStart();
        QString piece = text.mid(line.textStart(), line.textLength());
        // Blanks and the separator at a line's end would shift text that is centred or set to the
        // right.
        while (!piece.isEmpty() && (piece.back().isSpace() || piece.back() == QChar::LineSeparator))
            piece.chop(1);
        lines << piece;
    }
    layout.endLayout();

    if (cut && !lines.isEmpty()) {
        // The last shown line carries on up to its own line break, cut with an ellipsis; one
        // that ends at a line break is marked all the same.
        const QFontMetrics metrics = fontMetrics();
        QString rest = text.mid(last_start);
        if (const qsizetype hard_break = rest.indexOf(QChar::LineSeparator); hard_break >= 0)
            rest.truncate(hard_break);
        QString shown = metrics.elidedText(rest, Qt::ElideRight, room);
        // An unchanged result means the rest fitted, so the ellipsis is added by hand and the text
        // is fitted once more.
        if (shown == rest)
            shown = metrics.elidedText(rest + QChar(0x2026), Qt::ElideRight, room);
        lines.back() = shown;
    }
    return { lines, cut };
}

bool WrappingLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        // Only without a tool tip of its own does the label offer its whole text, and only when
        // some is left out.
        if (lines_for(text_width()).cut)
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

void WrappingLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QStringList lines = lines_for(text_width()).shown;
    const QFontMetrics metrics = fontMetrics();
    const int block
        = metrics.height() + (static_cast<int>(lines.size()) - 1) * metrics.lineSpacing();

    int top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - block) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - block;
    const int horizontal = static_cast<int>(alignment() & Qt::AlignHorizontal_Mask);
    for (const QString &line : lines) {
        style()->drawItemText(&painter, QRect(area.left(), top, area.width(), metrics.height()),
            horizontal | Qt::AlignVCenter, palette(), isEnabled(), line, foregroundRole());
        top += metrics.lineSpacing();
    }
}
