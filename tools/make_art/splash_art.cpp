/*
 * Composes the splash picture in fixed pixel coordinates, in layers: background, icon, texts, then
 * the two tilted receipt sheets. The background can be rendered alone, which gives callers a
 * reference for telling where the art has painted. Texts and icon share the progress bar's left
 * edge, so moving the bar moves that column too.
 */
#include "splash_art.h"

#include "art_fonts.h"
#include "icon_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace {

constexpr int text_left = splash_art::progress_bar.left();

void paint_background(QPainter &painter)
{
    const QRectF area(0, 0, splash_art::width, splash_art::height);
    QLinearGradient base(area.topLeft(), area.bottomRight());
    base.setColorAt(0, QColor(0x0b, 0x22, 0x63));
    base.setColorAt(0.55, QColor(art_colour::blue_dark));
    base.setColorAt(1, QColor(art_colour::blue));
    painter.fillRect(area, base);

    // The glow fades out 470 pixels from its centre, at x = 490 on the left, so the progress bar
    // area gets none of it.
    QRadialGradient glow(QPointF(960, 260), 470);
    glow.setColorAt(0, QColor(255, 255, 255, 34));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(area, glow);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 18), 2));
    // The rings run past the picture's edges, and the painter clips them to arcs.
    painter.drawEllipse(QPointF(1150, 70), 230, 230);
    painter.setPen(QPen(QColor(255, 255, 255, 11), 2));
    painter.drawEllipse(QPointF(1150, 70), 310, 310);
    painter.drawEllipse(QPointF(-60, 640), 260, 260);
}

void paint_texts(QPainter &painter, const ArtFonts &fonts)
{
    painter.setPen(Qt::white);
    painter.setFont(fonts.bold(96));
    // The point given to drawText is the left end of the baseline, so the y values here are
    // baselines, not the tops of the lines.
    painter.drawText(QPointF(text_left - 4, 262), QStringLiteral("Ledgerine"));

    painter.setPen(QColor(0xdb, 0xea, 0xfe));
    painter.setFont(fonts.regular(30));
    painter.drawText(QPointF(text_left, 318), QStringLiteral("Smart Receipt & Invoice Generator"));

    painter.setPen(QColor(255, 255, 255, 175));
    painter.setFont(fonts.regular(15));
    painter.drawText(QPointF(text_left, 364), QStringLiteral("Loading\u2026"));

    painter.setPen(QColor(255, 255, 255, 170));
    painter.setFont(fonts.regular(18));
    const QString by = QStringLiteral("by ");
    painter.drawText(QPointF(text_left, 500), by);
    // Measured while the regular font is still set, since fontMetrics follows the painter's
    // current font; after the switch to bold the gap before the name would be wrong.
    const qreal by_width = painter.fontMetrics().horizontalAdvance(by);
    painter.setPen(Qt::white);
    painter.setFont(fonts.bold(18));
    painter.drawText(QPointF(text_left + by_width, 500), QStringLiteral("Norvale"));
}

// Two documents, an invoice behind and a finished receipt in front with its tick.
void paint_documents(QPainter &painter)
{
    painter.save();
    painter.translate(1030, 262);
    painter.rotate(8);
    // The rectangle is centred on the origin, so the sheet turns about its own middle, which
    // translate has put at (1030, 262).
    const QRectF back(-120, -170, 240, 340);
    draw_receipt_sheet(painter, back);
    // Toned down with the background's blue rather than made see-through, so the rings stay behind
    // it.
    painter.fillPath(receipt_outline(back), QColor(0x15, 0x3e, 0x96, 120));
    painter.restore();

    painter.save();
    painter.translate(935, 288);
    painter.rotate(-5);
    const QRectF front(-135, -190, 270, 380);
    // Drawn after the back sheet, so this one's shadow falls on it.
    draw_receipt_sheet(painter, front);
    // The position is in the tilted coordinates, (113, 150) from the sheet's centre, so the badge
    // turns with the sheet.
    draw_tick_badge(painter, front.bottomRight() + QPointF(-22, -40), 44);
    painter.restore();
}

} // namespace

QImage render_splash_background()
{
    // The format has no alpha and the pixels start undefined; the opaque base gradient fills every
    // one of them.
    QImage image(splash_art::width, splash_art::height, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paint_background(painter);
    }
    return image;
}

QImage render_splash(const ArtFonts &fonts)
{
    // The icon's tile begins 24/512 of its width inside its bounds, about 3.56 of 76 pixels.
    // Starting the bounds that much left of 110 puts the tile's edge at 110, level with the texts.
    QImage image = render_splash_background();
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // The icon's tile, not its transparent margin, lines up with the texts.
        draw_app_icon(painter, QRectF(text_left - 76.0 * 24 / 512, 96, 76, 76));
        paint_texts(painter, fonts);
        paint_documents(painter);
    }
    return image;
}
