#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRgb>

class QPainter;

// Norvale's colours, shared by the icon and the splash.
namespace art_colour {
constexpr QRgb blue_dark = qRgb(0x15, 0x3e, 0x96);
constexpr QRgb blue = qRgb(0x1d, 0x4e, 0xd8);
constexpr QRgb blue_light = qRgb(0x93, 0xb4, 0xf5);
constexpr QRgb ink_soft = qRgb(0xcb, 0xd5, 0xe1);
constexpr QRgb ink_mid = qRgb(0x94, 0xa3, 0xb8);
constexpr QRgb green = qRgb(0x22, 0xc5, 0x5e);
constexpr QRgb green_dark = qRgb(0x16, 0xa3, 0x4a);
} // namespace art_colour

// The sheet's shape: rounded top corners and a torn (zigzag) bottom edge.
QPainterPath receipt_outline(const QRectF &sheet);

// A receipt sheet in sheet: rounded top, torn (zigzag) bottom edge, a heading, three item
// lines and a total. All proportions follow the sheet's size.
void draw_receipt_sheet(QPainter &painter, const QRectF &sheet);

// The round green badge with a white tick and a white ring, as the finished document's mark.
void draw_tick_badge(QPainter &painter, QPointF centre, qreal radius);

// The whole app icon fitted into bounds (a square): blue rounded tile, receipt sheet, tick.
void draw_app_icon(QPainter &painter, const QRectF &bounds);

// The app icon as a size x size picture with transparent corners.
QImage render_app_icon(int size);
