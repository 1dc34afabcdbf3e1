/*
 * Places buttons in one row or in equal columns, depending on the width. Measuring and placing
 * share arrange, so the height promised for a width is the height used at that width. Hidden items
 * are left out in both, and each change of the item list invalidates what the layout has cached.
 */
#include "app/wrapping_row_layout.h"

#include <QWidget>

#include <algorithm>

WrappingRowLayout::WrappingRowLayout(QWidget *parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

WrappingRowLayout::~WrappingRowLayout()
{
    // The layout owns its items, and takeAt gives null once the list is empty, which ends the
    // loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void WrappingRowLayout::addItem(QLayoutItem *item)
{
    items_.append(item);
    invalidate();
}

QLayoutItem *WrappingRowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem *item = items_.takeAt(index);
    invalidate();
    return item;
}

QList<QLayoutItem *> WrappingRowLayout::shown_items() const
{
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : items_) {
        if (!item->isEmpty())
            shown.append(item);
    }
    return shown;
}

int WrappingRowLayout::heightForWidth(int width) const
{
    // Only the width matters: arrange never reads the height of the rectangle.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize WrappingRowLayout::minimumSize() const
{
    // One column: as narrow as the widest button.
    QSize size;
    // The height is that of the tallest button alone; the lines needed at a narrow width come from
    // heightForWidth.
    for (const QLayoutItem *item : shown_items())
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size.grownBy(margins);
}

QSize WrappingRowLayout::sizeHint() const
{
    const QList<QLayoutItem *> shown = shown_items();
    QSize size;
    for (const QLayoutItem *item : shown) {
        const QSize hint = item->sizeHint();
        size = QSize(size.width() + hint.width(), std::max(size.height(), hint.height()));
    }
    if (shown.size() > 1)
        size.rwidth() += spacing() * static_cast<int>(shown.size() - 1);
    return size.grownBy(contentsMargins());
}

void WrappingRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrappingRowLayout::arrange(const QRect &rect, bool apply) const
{
    const QList<QLayoutItem *> shown = shown_items();
    const QRect area = rect.marginsRemoved(contentsMargins());
    // A negative spacing, which Qt uses for "not set", would make buttons overlap.
    const int gap = std::max(0, spacing());
    const int count = static_cast<int>(shown.size());
    if (count == 0)
        return 0;

    int widest = 0;
    int total = gap * (count - 1);
    for (const QLayoutItem *item : shown) {
        widest = std::max(widest, item->minimumSize().width());
        total += item->minimumSize().width();
    }

    // All in one line, each button its own width plus an equal share of what is left.
    int top = area.top();
    if (total <= area.width()) {
        const int extra = area.width() - total;
        int height = 0;
        for (const QLayoutItem *item : shown)
            height = std::max(height, item->sizeHint().height());
        int left = area.left();
        for (int i = 0; i < count; ++i) {
            // Leftover pixels go one each to the first buttons, so the row fills the width
            // exactly: 10 spare pixels among 4 buttons add 3, 3, 2 and 2.
            const int width
                = shown[i]->minimumSize().width() + extra / count + (i < extra % count ? 1 : 0);
            if (apply)
                shown[i]->setGeometry(QRect(left, top, width, height));
            left += width + gap;
        }
        return height + contentsMargins().top() + contentsMargins().bottom();
    }

    // Otherwise equal columns; a column count that divides the buttons evenly keeps the grid
    // tidy, down to a single column.
    int columns = count - 1;
    // Four buttons skip 3 columns and try 2, then 1; six try 3, then 2; five go straight to one
    // column, as nothing between divides them.
    while (columns > 1
        && (count % columns != 0 || columns * widest + (columns - 1) * gap > area.width()))
        --columns;
    columns = std::max(columns, 1);
    // Never narrower than the widest button: in an area too small even for one column, the buttons
    // run past its edge instead of being squeezed.
    const int column_width = std::max(widest, (area.width() - (columns - 1) * gap) / columns);
    for (int first = 0; first < count; first += columns) {
        const int last = std::min(count, first + columns);
        int height = 0;
        for (int i = first; i < last; ++i)
            height = std::max(height, shown[i]->sizeHint().height());
        for (int i = first; i < last && apply; ++i) {
            const int column = i - first;
            shown[i]->setGeometry(
                QRect(area.left() + column * (column_width + gap), top, column_width, height));
        }
        top += height + gap;
    }
    // Every row added a gap below itself, so the one after the last row is taken off again.
    return top - gap - area.top() + contentsMargins().top() + contentsMargins().bottom();
}
