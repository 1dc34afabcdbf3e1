/*
 * Draws the app icon from vector shapes: a gradient tile, a receipt sheet with its shadow, and a
 * tick badge on top. Each piece takes its position and size from the caller and derives its inner
 * measures from them, so the sheet and badge also serve other pictures at other scales. Painting
 * order matters, since later shapes cover earlier ones.
 */
#include "icon_art.h"

#include "art_paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal icon_units = 512.0;

// A rounded bar given in fractions of the sheet, so the sheet's content scales with it.
void sheet_bar(
    QPainter &painter, const QRectF &sheet, qreal x0, qreal x1, qreal y, qreal height, QRgb colour)
{
    // On the icon's sheet, 232 wide from x = 136, a bar from 0.15 to 0.62 starts at 170.8 and is
    // 109.04 wide.
    const QRectF bar(sheet.left() + x0 * sheet.width(), sheet.top() + y * sheet.height(),
        (x1 - x0) * sheet.width(), height * sheet.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(colour));
    // A corner radius of half the height gives the bar fully round ends.
    painter.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
}

} // namespace

QPainterPath receipt_outline(const QRectF &sheet)
{
    const qreal corner = sheet.width() * 0.08;
    const int teeth = 7;
    const qreal tooth_width = sheet.width() / teeth;
    // Depth follows the width alone: a sheet 232 wide has teeth about 33.1 wide and 14.9 deep,
    // whatever its height.
    const qreal tooth_depth = tooth_width * 0.45;

    QPainterPath path;
    // The path runs up the left side, across the top and down the right side, then returns along
    // the teeth.
    path.moveTo(sheet.left(), sheet.bottom() - tooth_depth);
    path.lineTo(sheet.left(), sheet.top() + corner);
    path.quadTo(sheet.topLeft(), QPointF(sheet.left() + corner, sheet.top()));
    path.lineTo(sheet.right() - corner, sheet.top());
    path.quadTo(sheet.topRight(), QPointF(sheet.right(), sheet.top() + corner));
    path.lineTo(sheet.right(), sheet.bottom() - tooth_depth);
    // Each tooth goes down to the sheet's bottom and back up. After the seventh, right -
    // tooth_width equals the left edge, so the path ends at its starting point and stays inside
    // the sheet's rectangle.
    for (int i = 0; i < teeth; ++i) {
        const qreal right = sheet.right() - i * tooth_width;
        path.lineTo(right - tooth_width / 2, sheet.bottom());
        path.lineTo(right - tooth_width, sheet.bottom() - tooth_depth);
    }
    path.closeSubpath();
    return path;
}

void draw_receipt_sheet(QPainter &painter, const QRectF &sheet)
{
    const QPainterPath outline = receipt_outline(sheet);
    // The shadow comes first so that the paper covers all but its soft rim. Its offset and blur
    // are fractions of the sheet: 8.4 down and about 8.1 of blur for the icon's 232 x 336 sheet.
    draw_soft_shadow(painter, outline, QPointF(0, sheet.height() * 0.025), sheet.width() * 0.035,
        QColor(8, 20, 60, 110));

    // Pen and brush stay changed after this function, so callers that need their own wrap the call
    // in save and restore.
    painter.setPen(Qt::NoPen);
    QLinearGradient paper(sheet.topLeft(), sheet.bottomLeft());
    paper.setColorAt(0, Qt::white);
    paper.setColorAt(1, QColor(0xf1, 0xf5, 0xfb));
    painter.fillPath(outline, paper);

    using namespace art_colour;
    sheet_bar(painter, sheet, 0.15, 0.62, 0.11, 0.07, blue_dark);
    sheet_bar(painter, sheet, 0.15, 0.42, 0.22, 0.032, blue_light);
    for (const qreal y : { 0.33, 0.42, 0.51 }) {
        sheet_bar(painter, sheet, 0.15, 0.55, y, 0.032, ink_soft);
        sheet_bar(painter, sheet, 0.68, 0.85, y, 0.032, ink_mid);
    }
    sheet_bar(painter, sheet, 0.15, 0.85, 0.605, 0.01, ink_soft);
    sheet_bar(painter, sheet, 0.15, 0.36, 0.66, 0.05, blue);
    sheet_bar(painter, sheet, 0.55, 0.85, 0.66, 0.05, blue_dark);
    sheet_bar(painter, sheet, 0.15, 0.45, 0.79, 0.028, ink_soft);
}

void draw_tick_badge(QPainter &painter, QPointF centre, qreal radius)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The green disc drawn over this one leaves a white ring 0.17 * radius wide, about 11 units at
    // radius 66.
    painter.drawEllipse(centre, radius * 1.17, radius * 1.17);

    QLinearGradient fill(centre - QPointF(0, radius), centre + QPointF(0, radius));
    fill.setColorAt(0, QColor(art_colour::green));
    fill.setColorAt(1, QColor(art_colour::green_dark));
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);

    QPainterPath tick;
    tick.moveTo(centre + QPointF(-0.42 * radius, 0.02 * radius));
    tick.lineTo(centre + QPointF(-0.12 * radius, 0.32 * radius));
    tick.lineTo(centre + QPointF(0.44 * radius, -0.30 * radius));
    // Without this the gradient brush would also fill the area between the tick's two strokes.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, radius * 0.22, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
    painter.restore();
}

void draw_app_icon(QPainter &painter, const QRectF &bounds)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(bounds.topLeft());
    // From here on coordinates run from 0 to 512 whatever the target size; a 16 pixel icon gets a
    // scale of 1/32. Bounds that are not square would stretch the drawing.
    painter.scale(bounds.width() / icon_units, bounds.height() / icon_units);

    // The tile leaves a small transparent margin, as desktop icon sets do.
    const QRectF tile(24, 24, 464, 464);
    QPainterPath tile_path;
    tile_path.addRoundedRect(tile, 104, 104);
    QLinearGradient tile_fill(tile.topLeft(), tile.bottomRight());
    tile_fill.setColorAt(0, QColor(art_colour::blue));
    tile_fill.setColorAt(1, QColor(art_colour::blue_dark));
    painter.fillPath(tile_path, tile_fill);

    // The highlight fades to nothing at the tile's middle, and the transparent last stop carries
    // on below it, so the lower half keeps its colour.
    QLinearGradient sheen(tile.topLeft(), QPointF(tile.left(), tile.center().y()));
    sheen.setColorAt(0, QColor(255, 255, 255, 40));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(tile_path, sheen);

    draw_receipt_sheet(painter, QRectF(136, 80, 232, 336));
    // The badge sits on the sheet's right edge near its bottom. With its ring it reaches about 445
    // across and 465 down, inside the tile's edge at 488.
    draw_tick_badge(painter, QPointF(368, 388), 66);
    painter.restore();
}

QImage render_app_icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the area outside the tile is never painted.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        draw_app_icon(painter, QRectF(0, 0, size, size));
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}
