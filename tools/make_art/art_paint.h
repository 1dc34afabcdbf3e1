#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

class QPainter;

// A soft drop shadow under shape: the shape, moved by offset, filled with colour and blurred
// by about blur_radius. All three are in the painter's current coordinates.
void draw_soft_shadow(QPainter &painter, const QPainterPath &shape, QPointF offset,
    qreal blur_radius, const QColor &colour);

// Three box-blur passes over every channel of a premultiplied image, close to a Gaussian blur.
void blur_image(QImage &image, int radius);

// The image scaled to size x size in halving steps: one big smooth step from 512 to 16 pixels
// would drop detail unevenly, repeated halving averages every source pixel.
QImage downscale_square(const QImage &source, int size);
