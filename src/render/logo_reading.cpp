#include "render/logo_ops.h"

// Reading logo pictures from their bytes, and cropping them to their visible pixels.

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QRect>

#include <algorithm>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#endif

#include "render/logo_png.h"

namespace {

QImage to_rgba(const QImage &image)
{
    return image.format() == QImage::Format_RGBA8888
        ? image
        : image.convertToFormat(QImage::Format_RGBA8888);
}

// Reads the picture from its bytes into `image`. Handed a picture of exactly the shape the bytes
// decode to, Qt's readers fill that picture; otherwise they make their own.
bool decode_into(const QByteArray &bytes, QImage &image)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    return reader.read(&image) && !image.isNull();
}

} // namespace

std::optional<QImage> decode_logo_picture(const QByteArray &bytes, PictureMaker make_picture)
{
    if (bytes.isEmpty())
        return std::nullopt;
    // Most logos are whole 8-bit RGB(A) PNGs, read directly at a fraction of Qt's cost.
    if (std::optional<QImage> png = read_plain_png(bytes, max_logo_pixels, make_picture))
        return png;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader header(&buffer);
    const QSize announced = header.size();
    if (announced.isValid()
        && static_cast<qint64>(announced.width()) * announced.height() > max_logo_pixels)
        return std::nullopt;
    // A cut-off file decodes only as far as it goes, and Qt leaves the rest of a picture it makes
    // as the memory happened to be: other data of this process, which would then be printed on
    // the page. So the picture is decoded into a cleared one of the shape the header announces;
    // when the reader filled that very picture, whatever the file lacks stays transparent.
    // Headers do not always tell the true shape (a top-down BMP announces a negative height, and
    // some readers report no format or one left unset); then the reader makes its own picture,
    // which is seen from its memory, and only then a second decode fills a cleared picture of
    // the shape the first one found.
    const QImage::Format format = header.imageFormat();
    QImage image;
    const uchar *cleared_memory = nullptr;
    if (announced.isValid() && format != QImage::Format_Invalid) {
        image = QImage(announced, format);
        if (image.isNull())
            return std::nullopt;
        image.fill(0u);
        cleared_memory = image.constBits();
    }
    if (!decode_into(bytes, image)
        || static_cast<qint64>(image.width()) * image.height() > max_logo_pixels)
        return std::nullopt;
    if (image.constBits() != cleared_memory) {
        QImage cleared(image.size(), image.format());
        if (cleared.isNull())
            return std::nullopt;
        cleared.fill(0u);
        if (!decode_into(bytes, cleared))
            return std::nullopt;
        image = std::move(cleared);
    }
    return image;
}

std::optional<QImage> decode_logo_image(const QByteArray &bytes)
{
    std::optional<QImage> picture = decode_logo_picture(bytes);
    if (picture)
        *picture = to_rgba(*picture);
    return picture;
}

namespace {

// The rows with visible pixels found so far, and the extent of their visible pixels.
struct VisibleRows {
    explicit VisibleRows(int width)
        : left(width)
    {
    }
    void add_row(int y, int first, int last)
    {
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    QRect rect() const
    {
        return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    }

    int left;
    int right = -1;
    int top = -1;
    int bottom = -1;
};

// The smallest rectangle holding every pixel whose alpha (read by `alpha_at`) is above 0; an
// empty one when there is none.
template <typename AlphaAt> QRect visible_bounds(const QImage &image, AlphaAt alpha_at)
{
    const int width = image.width();
    VisibleRows bounds(width);
    const int &right = bounds.right;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        int first = 0;
        while (first < width && alpha_at(line, first) == 0)
            ++first;
        if (first == width)
            continue;
        // Only the part right of the widest extent found so far can widen it.
        int last = width - 1;
        while (last > right && alpha_at(line, last) == 0)
            --last;
        bounds.add_row(y, first, last);
    }
    return bounds.rect();
}

// visible_bounds of an RGBA picture, four pixels at a time where SSE2 is: a row's transparent
// run from the left, and from the right as far as the widest extent found so far.
QRect visible_rgba_bounds(const QImage &image)
{
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
    const int width = image.width();
    VisibleRows bounds(width);
    const int &right = bounds.right;
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i zero = _mm_setzero_si128();
    // A bit for each of the four pixels at x whose alpha is above 0.
    const auto visible4 = [&](const uchar *line, int x) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(line + 4 * x));
        const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(v, alpha), zero);
        return ~_mm_movemask_ps(_mm_castsi128_ps(clear)) & 0xf;
    };
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        int first = 0;
        for (; first + 4 <= width; first += 4) {
            if (const int bits = visible4(line, first)) {
                first += __builtin_ctz(static_cast<unsigned>(bits));
                break;
            }
        }
        if (first + 4 > width) {
            while (first < width && line[4 * first + 3] == 0)
                ++first;
        }
        if (first >= width)
            continue;
        int last = width - 1;
        while (last > right && (last + 1) % 4 != 0 && line[4 * last + 3] == 0)
            --last;
        while (last > right && line[4 * last + 3] == 0) {
            if (last - 3 > right && (last + 1) % 4 == 0) {
                const int bits = visible4(line, last - 3);
                if (!bits) {
                    last -= 4;
                    continue;
                }
                last = last - 3 + (31 - __builtin_clz(static_cast<unsigned>(bits)));
                break;
            }
            --last;
        }
        bounds.add_row(y, first, last);
    }
    return bounds.rect();
#else
    return visible_bounds(image, [](const uchar *line, int x) { return line[4 * x + 3]; });
#endif
}

// The part of `image` within `bounds` as an RGBA picture of its own, with the picture's colour
// space and resolution. Another format is converted in the same pass as it is copied. An RGBA
// picture is not copied at all: the part reads the pixels where they are, read-only, and keeps
// the whole picture alive until it goes (a change to either gives that one a copy of its own,
// as with any shared QImage), which spares a new logo's first page a copy of its pixels into
// fresh memory.
QImage rgba_part(const QImage &image, QRect bounds)
{
    const auto release = [](void *kept) { delete static_cast<QImage *>(kept); };
    QImage result;
    if (image.format() == QImage::Format_RGBA8888) {
        auto *kept = new QImage(image);
        result = QImage(kept->constScanLine(bounds.top()) + 4 * bounds.left(), bounds.width(),
            bounds.height(), kept->bytesPerLine(), QImage::Format_RGBA8888, release, kept);
    } else {
        const QImage part(image.constScanLine(bounds.top()) + 4 * bounds.left(), bounds.width(),
            bounds.height(), image.bytesPerLine(), image.format());
        result = part.convertToFormat(QImage::Format_RGBA8888);
    }
    result.setColorSpace(image.colorSpace());
    result.setDotsPerMeterX(image.dotsPerMeterX());
    result.setDotsPerMeterY(image.dotsPerMeterY());
    return result;
}

} // namespace

QImage crop_transparent_edges(const QImage &image)
{
    // Qt's PNG reader gives ARGB32: its alpha is read where it is, and only the visible part is
    // converted, instead of converting the whole picture and then copying part of it.
    QRect bounds;
    if (image.format() == QImage::Format_ARGB32) {
        bounds = visible_bounds(image, [](const uchar *line, int x) {
            return qAlpha(reinterpret_cast<const QRgb *>(line)[x]);
        });
    } else if (image.format() == QImage::Format_RGBA8888) {
        bounds = visible_rgba_bounds(image);
    } else {
        return crop_transparent_edges(to_rgba(image));
    }
    return bounds.isEmpty() ? to_rgba(image) : rgba_part(image, bounds);
}
