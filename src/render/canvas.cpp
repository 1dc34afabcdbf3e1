/*
 * Draws shapes, images and masks into one RGBA8888 image. The constructors fix that format, and
 * the 4-byte steps of the pixel access and the row loops depend on it. Shapes are cut into
 * horizontal runs that reach the pixels through set_span, which clips them, clamps the colour and
 * overwrites. paste and blend_mask instead clip their own rectangle once and hand each visible row
 * to the mixing loops in canvas_rows.
 */
#include "render/canvas.h"
#include "render/canvas_rows.h"

#include <algorithm>
#include <cmath>

namespace {

inline std::uint8_t channel(int value)
{
    // Clamping comes before the narrowing cast: 300 becomes 255 instead of wrapping to 44.
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

} // namespace

// A negative size counts as 0, which gives a null image of width and height 0, so the clipping in
// the drawing methods leaves nothing to draw.
Canvas::Canvas(int width, int height, Rgb background)
    : Canvas(QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGBA8888), background)
{
}

Canvas::Canvas(QImage pixels, Rgb background)
    : m_image(pixels.format() == QImage::Format_RGBA8888
            ? std::move(pixels)
            : QImage(pixels.size(), QImage::Format_RGBA8888))
{
    m_image.fill(QColor(channel(background.r), channel(background.g), channel(background.b)));
}

Rgb Canvas::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return {};
    const std::uint8_t *p = m_image.constScanLine(y) + 4 * x;
    return { p[0], p[1], p[2] };
}

int Canvas::alpha(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return 0;
    return m_image.constScanLine(y)[4 * x + 3];
}

QImage Canvas::to_rgb() const
{
    return m_image.convertToFormat(QImage::Format_RGB888);
}

void Canvas::set_span(int y, int x0, int x1, Rgb colour)
{
    if (y < 0 || y >= height())
        return;
    // Both ends are inclusive: on a canvas 10 wide, -3..20 becomes 0..9, a run of 9 - 0 + 1 = 10
    // pixels.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width() - 1);
    if (x1 < x0)
        return;
    canvas_rows::fill(
        pixel_ptr(x0, y), x1 - x0 + 1, channel(colour.r), channel(colour.g), channel(colour.b));
}

void Canvas::fill_rect(int x0, int y0, int x1, int y1, Rgb colour)
{
    if (x1 < x0 || y1 < y0)
        return;
    for (int y = std::max(y0, 0); y <= std::min(y1, height() - 1); ++y)
        set_span(y, x0, x1, colour);
}

void Canvas::outline_rect(int x0, int y0, int x1, int y1, Rgb colour, int line_width)
{
    if (x1 < x0 || y1 < y0 || line_width <= 0)
        return;
    // An outline at least half as wide as the rectangle meets itself and fills it.
    if (2 * line_width >= x1 - x0 + 1 || 2 * line_width >= y1 - y0 + 1) {
        fill_rect(x0, y0, x1, y1, colour);
        return;
    }
    const int w = line_width;
    // The side bands start below the top band and stop above the bottom one, so the four never
    // overlap. For corners 0 and 9 with w = 2, rows 0..1 and 8..9 are full and the sides fill rows
    // 2..7.
    fill_rect(x0, y0, x1, y0 + w - 1, colour);
    fill_rect(x0, y1 - w + 1, x1, y1, colour);
    fill_rect(x0, y0 + w, x0 + w - 1, y1 - w, colour);
    fill_rect(x1 - w + 1, y0 + w, x1, y1 - w, colour);
}

void Canvas::fill_rounded_rect(int x0, int y0, int x1, int y1, int radius, Rgb colour)
{
    if (x1 < x0 || y1 < y0)
        return;
    // The corners cannot be rounder than half the shorter side.
    const int r = std::clamp(radius, 0, std::min(x1 - x0, y1 - y0) / 2);
    // (r + 1/2)^2 is r^2 + r + 1/4, and a sum of integer squares cannot fall within the last
    // quarter, so integers suffice. For r = 4 the limit is 20: the top row has dy = 4, dx_max = 2
    // and inset 2, the next dy = 3, dx_max = 3 and inset 1. Since dy never exceeds r, the root's
    // argument is not negative.
    const long long limit = static_cast<long long>(r) * r + r; // centre distance <= r + 1/2
    for (int y = std::max(y0, 0); y <= std::min(y1, height() - 1); ++y) {
        // Vertical distance into the corner zone: 0 in the straight middle band.
        int dy = 0;
        if (y < y0 + r)
            dy = y0 + r - y;
        else if (y > y1 - r)
            dy = y - (y1 - r);
        int inset = 0;
        if (dy > 0) {
            // The smallest dx with dx^2 + dy^2 <= limit gives the row's first covered column.
            long long dx_max
                = static_cast<long long>(std::sqrt(static_cast<double>(limit - 1LL * dy * dy)));
            // The floating-point root is only a first guess; the two loops settle dx_max on the
            // largest integer that meets the limit.
            while (dx_max * dx_max + 1LL * dy * dy > limit)
                --dx_max;
            while ((dx_max + 1) * (dx_max + 1) + 1LL * dy * dy <= limit)
                ++dx_max;
            inset = r - static_cast<int>(dx_max);
        }
        set_span(y, x0 + inset, x1 - inset, colour);
    }
}

void Canvas::draw_line(int x0, int y0, int x1, int y1, Rgb colour, int line_width)
{
    if (line_width <= 0)
        return;
    const int before = floor_half(line_width - 1); // rows (columns) of the band before the line
    // A single point is caught here too, as one column line_width tall, so length is never 0 in
    // the divisions for slanted lines.
    if (y0 == y1) {
        fill_rect(
            std::min(x0, x1), y0 - before, std::max(x0, x1), y0 - before + line_width - 1, colour);
        return;
    }
    if (x0 == x1) {
        fill_rect(
            x0 - before, std::min(y0, y1), x0 - before + line_width - 1, std::max(y0, y1), colour);
        return;
    }
    // A slanted line: every pixel whose centre lies within the band across the segment.
    const double dx = x1 - x0, dy = y1 - y0;
    const double length = std::hypot(dx, dy);
    const double half = line_width == 1 ? 0.5 : line_width / 2.0;
    const double ux = dx / length, uy = dy / length;
    // The box around the segment, widened by half the band, limits which pixels are tested.
    const int min_x = static_cast<int>(std::floor(std::min(x0, x1) - half));
    const int max_x = static_cast<int>(std::ceil(std::max(x0, x1) + half));
    const int min_y = static_cast<int>(std::floor(std::min(y0, y1) - half));
    const int max_y = static_cast<int>(std::ceil(std::max(y0, y1) + half));
    for (int y = std::max(min_y, 0); y <= std::min(max_y, height() - 1); ++y) {
        for (int x = std::max(min_x, 0); x <= std::min(max_x, width() - 1); ++x) {
            const double px = x - x0, py = y - y0;
            // along is the distance travelled in the line's direction, across the distance from
            // it. From (0, 0) to (6, 8) the direction is (0.6, 0.8), so pixel (4, 3) has along 4.8
            // and across 1.4: inside at width 3, outside at width 2.
            const double along = px * ux + py * uy;
            const double across = std::abs(px * uy - py * ux);
            if (along >= 0 && along <= length && across <= half)
                set_span(y, x, x, colour);
        }
    }
}

void Canvas::paste(const QImage &image, int x, int y)
{
    if (image.isNull())
        return;
    // The row loop reads four bytes a pixel with the alpha last, so other formats are converted
    // first.
    const QImage source = image.format() == QImage::Format_RGBA8888
        ? image
        : image.convertToFormat(QImage::Format_RGBA8888);
    // The visible part in source coordinates: an image 10 wide at x = -3 on a canvas 5 wide shows
    // its columns 3..7, landing on 0..4.
    const int from_x = std::max(0, -x), from_y = std::max(0, -y);
    const int to_x = std::min(source.width(), width() - x);
    const int to_y = std::min(source.height(), height() - y);
    for (int sy = from_y; sy < to_y; ++sy)
        canvas_rows::blend_pixels(
            pixel_ptr(x + from_x, y + sy), source.constScanLine(sy) + 4 * from_x, to_x - from_x);
}

void Canvas::blend_mask(
    int x, int y, const std::uint8_t *mask, int mask_width, int mask_height, int stride, Rgb colour)
{
    if (!mask || mask_width <= 0 || mask_height <= 0)
        return;
    const std::uint8_t r = channel(colour.r), g = channel(colour.g), b = channel(colour.b);
    const int from_x = std::max(0, -x), from_y = std::max(0, -y);
    const int to_x = std::min(mask_width, width() - x);
    const int to_y = std::min(mask_height, height() - y);
    // The row offset is widened before multiplying so that a large mask cannot overflow int.
    for (int my = from_y; my < to_y; ++my)
        canvas_rows::blend_colour(pixel_ptr(x + from_x, y + my),
            mask + static_cast<std::ptrdiff_t>(my) * stride + from_x, to_x - from_x, r, g, b);
}

void Canvas::blend_pixel(int x, int y, Rgb colour, int coverage)
{
    // Clamped to a byte weight: -5 leaves the pixel alone and 400 replaces it. Clipping is left to
    // blend_mask.
    const std::uint8_t a = channel(coverage);
    blend_mask(x, y, &a, 1, 1, 1, colour);
}
