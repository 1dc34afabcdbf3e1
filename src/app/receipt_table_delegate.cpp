#include "app/receipt_table_delegate.h"

#include <QFont>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

#include <algorithm>

namespace {

// The text's room inside a line edit: its fixed inner margin on each side and the cursor.
constexpr int kLineEditInnerMargin = 2;
constexpr int kCursorRoom = 2;

// At least the cell, as wide as the text needs, moved left rather than out of the grid.
void fit_to_text(QLineEdit *editor, const QRect &cell)
{
    QRect rect = cell;
    rect.setWidth(std::max(cell.width(), width_for_text(editor)));
    if (const QWidget *view = editor->parentWidget()) {
        if (rect.right() >= view->width())
            rect.moveRight(view->width() - 1);
        if (rect.left() < 0)
            rect.moveLeft(0);
    }
    editor->setGeometry(rect);
}

} // namespace

int width_for_text(const QLineEdit *editor)
{
    const QMargins text_margins = editor->textMargins();
    const int text = editor->fontMetrics().horizontalAdvance(editor->text()) + kCursorRoom
        + 2 * kLineEditInnerMargin + text_margins.left() + text_margins.right();
    QStyleOptionFrame frame;
    frame.initFrom(editor);
    frame.lineWidth = editor->hasFrame()
        ? editor->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, editor)
        : 0;
    // The style adds the frame, border and padding of the editor's look.
    return editor->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(text, editor->height()), editor)
        .width();
}

QWidget *ReceiptTableDelegate::createEditor(
    QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (!editor)
        return nullptr;
    editor->setFont(QFont(QStringLiteral("Segoe UI"), 11));
    editor->setStyleSheet(QStringLiteral(
        "background: #ffffff; color: #172033; border: 2px solid #2563eb; border-radius: 6px; "
        "padding: 4px 8px; font-size: 11pt;"));
    editor->setMinimumHeight(30);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        connect(line, &QLineEdit::textChanged, line, [line, cell = option.rect] {
            // Grows from where the view placed it; never narrower than the cell.
            fit_to_text(line, QRect(line->geometry().topLeft(), cell.size()));
        });
    }
    return editor;
}

void ReceiptTableDelegate::updateEditorGeometry(
    QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->ensurePolished(); // the look's font and padding decide the width
        fit_to_text(line, editor->geometry());
    }
}
