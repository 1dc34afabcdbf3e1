/*
 * Paints blurred shadows and shrinks pictures, working on premultiplied pixels throughout so that
 * the colour of transparent pixels does not bleed into visible edges. draw_soft_shadow renders the
 * shape into an image of its own, lets blur_image soften it row by row and column by column, and
 * lays the result on the caller's painter.
 */
#include "art_paint.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box-blur pass along a line of n values spaced step apart, for each of the 4 channels.
void blur_line(uchar *line, int n, int step, int radius, std::vector<int> &scratch)
{
    // The sums are collected apart from the line, because later windows still read its original
    // samples.
    scratch.assign(static_cast<size_t>(n) * 4, 0);
    for (int c = 0; c < 4; ++c) {
        int sum = 0;
        // A window of 2 * radius + 1 samples, clamped at the ends of the line.
        for (int i = -radius; i <= radius; ++i)
            sum += line[std::clamp(i, 0, n - 1) * step + c];
        // The window slides by adding the sample that enters and dropping the one that leaves, so
        // the cost per sample does not grow with radius. With radius 1 the samples 0, 0, 90, 0
        // give the sums 0, 90, 90, 90 and, divided by 3, the values 0, 30, 30, 30.
        for (int i = 0; i < n; ++i) {
            scratch[static_cast<size_t>(i) * 4 + c] = sum;
            sum += line[std::clamp(i + radius + 1, 0, n - 1) * step + c];
            sum -= line[std::clamp(i - radius, 0, n - 1) * step + c];
        }
    }
    const int window = 2 * radius + 1;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            line[i * step + c]
                = static_cast<uchar>(scratch[static_cast<size_t>(i) * 4 + c] / window);
}

} // namespace

void blur_image(QImage &image, int radius)
{
    // A null image has no samples, and the clamping in blur_line needs at least one.
    if (radius <= 0 || image.isNull())
        return;
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    std::vector<int> scratch;
    const int width = image.width();
    const int height = image.height();
    const int row_step = static_cast<int>(image.bytesPerLine());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y)
            blur_line(image.scanLine(y), width, 4, radius, scratch);
        // Neighbours in a column lie a whole row of bytes apart, hence row_step instead of 4.
        for (int x = 0; x < width; ++x)
            blur_line(image.bits() + x * 4, height, row_step, radius, scratch);
    }
}

void draw_soft_shadow(QPainter &painter, const QPainterPath &shape, QPointF offset,
    qreal blur_radius, const QColor &colour)
{
    const QTransform to_device = painter.transform();
    // The offset is applied before the mapping, so the shadow's direction turns and scales with
    // the shape.
    const QPainterPath device_shape = to_device.map(shape.translated(offset));
    // The blur is given in the painter's units, like the shape, so a scaled drawing keeps its look.
    const int radius
        = std::max(1, qRound(blur_radius * std::sqrt(std::abs(to_device.determinant()))));
    // Three passes spread the colour by up to 3 * radius, so a margin of 4 keeps the blur from
    // being cut off at the image's edge.
    const int margin = radius * 4;
    const QRect area
        = device_shape.boundingRect().toAlignedRect().adjusted(-margin, -margin, margin, margin);

    QImage shadow(area.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter shadow_painter(&shadow);
        shadow_painter.setRenderHint(QPainter::Antialiasing);
        shadow_painter.translate(-area.topLeft());
        shadow_painter.fillPath(device_shape, colour);
    }
    blur_image(shadow, radius);

    painter.save();
    // The shadow is already in device pixels; the painter's transform would apply a second time.
    painter.resetTransform();
    painter.drawImage(area.topLeft(), shadow);
    painter.restore();
}

QImage downscale_square(const QImage &source, int size)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Halving stops before a side would fall below size, and one last step covers the rest: 512 to
    // 24 goes 256, 128, 64, 32 and then 24.
    while (image.width() / 2 >= size && image.height() / 2 >= size)
        image = image.scaled(
            image.width() / 2, image.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.width() != size || image.height() != size)
        image = image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32);
}
