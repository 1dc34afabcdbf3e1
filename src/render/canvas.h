#pragma once

// The page canvas and its drawing primitives.
//
// A Canvas is an RGBA picture (8 bits a channel, not premultiplied) with whole-pixel
// coordinates, origin top-left, x to the right and y downwards. Its rules, which the page
// layout relies on:
//   - fill_rect / outline_rect take two corners and cover both: columns x0..x1, rows y0..y1.
//   - An outline of width w lies inside the rectangle (rows y0..y0+w-1 and y1-w+1..y1, and the
//     same for columns); filling and outlining in one colour is a plain fill.
//   - draw_line draws a band w pixels wide with flat ends at the end points. A horizontal line
//     of width 3 covers its own row and one row on each side; width 2 its own row and the row
//     below (vertical lines likewise, with the column to the right). In general the band
//     starts floor_half(w - 1) rows above the line.
//   - fill_rounded_rect fills the rectangle with quarter-circle corners of the given radius.
//   - Shapes replace the pixels they cover; later drawing covers earlier drawing.
//   - paste and blend_mask mix every colour channel as
//       page * (1 - a / 255) + source * a / 255   (rounded to the nearest integer),
//     with a the source's alpha (paste) or coverage (blend_mask).
//   - Everything is clipped to the canvas; nothing outside it is an error.
// floor_half halves toward negative infinity: floor_half(-21) == -11.

#include <QImage>

#include <cstdint>
#include <vector>

struct DrawnText;

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

// Integer halving that rounds toward negative infinity, as every centring on the page does.
constexpr int floor_half(int value)
{
    return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

class Canvas {
public:
    // A fully opaque canvas filled with the background colour.
    Canvas(int width, int height, Rgb background);
    // The same over pixels made elsewhere (page_memory.h), every one of them painted over; a
    // picture of another format is left for new pixels of its size.
    Canvas(QImage pixels, Rgb background);

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }

    // Pixel access for tests and writers; outside the canvas a pixel reads as black, alpha 0.
    Rgb pixel(int x, int y) const;
    int alpha(int x, int y) const;

    // The pixels as a QImage::Format_RGBA8888 image (R, G, B, A bytes in memory order).
    const QImage &image() const { return m_image; }
    // A copy with the alpha channel dropped and the colour channels unchanged (Format_RGB888).
    QImage to_rgb() const;

    // Rectangles by two inclusive corners; nothing is drawn when x1 < x0 or y1 < y0.
    void fill_rect(int x0, int y0, int x1, int y1, Rgb colour);
    void outline_rect(int x0, int y0, int x1, int y1, Rgb colour, int line_width = 1);
    void fill_rounded_rect(int x0, int y0, int x1, int y1, int radius, Rgb colour);

    // A line of the given width; horizontal and vertical lines follow the band rule above
    // (end points may be given in either order). Other lines are drawn as the band of pixels
    // whose centres lie within width / 2 of the segment, between its end points.
    void draw_line(int x0, int y0, int x1, int y1, Rgb colour, int line_width = 1);

    // Pastes an image with its own alpha as the weight, its top-left corner at (x, y).
    // Any image format is accepted; it is read as non-premultiplied RGBA.
    void paste(const QImage &image, int x, int y);

    // Mixes `colour` into the canvas through an 8-bit coverage mask (0 = untouched,
    // 255 = replaced); the mask's top-left pixel lands at (x, y). `stride` is the byte
    // distance between mask rows. Used for anti-aliased text.
    void blend_mask(int x, int y, const std::uint8_t *mask, int mask_width, int mask_height,
        int stride, Rgb colour);

    // One pixel mixed with `colour` at weight `coverage` (0 to 255).
    void blend_pixel(int x, int y, Rgb colour, int coverage);

    // Where text drawing on this canvas reports each line it draws (text.h), in drawing
    // order; null (the default) reports nothing. The list is the caller's and must outlive
    // the drawing. Recording never changes a pixel.
    void record_texts(std::vector<DrawnText> *record) { m_texts = record; }
    std::vector<DrawnText> *text_record() const { return m_texts; }

private:
    void set_span(int y, int x0, int x1, Rgb colour); // clipped, inclusive
    std::uint8_t *pixel_ptr(int x, int y) { return m_image.scanLine(y) + 4 * x; }

    QImage m_image;
    std::vector<DrawnText> *m_texts = nullptr;
};
