#include "render/logo_ops.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#endif

namespace {

QImage to_rgba(const QImage &image)
{
    return image.format() == QImage::Format_RGBA8888
        ? image
        : image.convertToFormat(QImage::Format_RGBA8888);
}

// The neighbour of `number` (floor or ceil) with the smaller error, the lower on a tie, and
// never below 1.
int round_aspect(double number, const auto &error)
{
    const int low = static_cast<int>(std::floor(number));
    const int high = static_cast<int>(std::ceil(number));
    const int best = error(high) < error(low) ? high : low;
    return std::max(best, 1);
}

double lanczos3(double x)
{
    if (x <= -3.0 || x >= 3.0)
        return 0.0;
    if (x == 0.0)
        return 1.0;
    const double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// Premultiplied RGBA, 4 bytes a pixel. Resampling works on premultiplied colour so that
// transparent pixels lend no colour to their visible neighbours. Rows are padded to a whole
// number of 16-byte chunks, which the passes below process at a time (the compiler turns a
// chunk into a few vector instructions).
constexpr std::size_t chunk = 16;

struct Plane {
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> data;

    Plane(int w, int h)
        : width(w), height(h), stride((static_cast<std::size_t>(w) * 4 + chunk - 1) / chunk * chunk),
          data(stride * static_cast<std::size_t>(h))
    {
    }
    std::uint8_t *row(int y) { return data.data() + static_cast<std::size_t>(y) * stride; }
    const std::uint8_t *row(int y) const
    {
        return data.data() + static_cast<std::size_t>(y) * stride;
    }
};

// One chunk of a row: acc += src * weight. The restrict qualifiers tell the compiler that
// the bytes and the sums do not overlap, so it can vectorise.
inline void accumulate_chunk(const std::uint8_t *__restrict src, float weight,
                             float *__restrict acc)
{
    for (std::size_t j = 0; j < chunk; ++j)
        acc[j] += static_cast<float>(src[j]) * weight;
}

// Rounds and clamps one chunk of sums to bytes, without branches so that it vectorises.
inline void store_chunk(const float *__restrict sum, std::uint8_t *__restrict dst)
{
    for (std::size_t j = 0; j < chunk; ++j) {
        float v = sum[j] + 0.5f;
        v = v > 0.0f ? v : 0.0f;
        v = v < 255.0f ? v : 255.0f;
        dst[j] = static_cast<std::uint8_t>(static_cast<int>(v));
    }
}

// One chunk of 4 pixels, every channel weighted: colours by their pixel's alpha and alpha by
// 255, so that one division by 255 x (pixels summed) later gives each premultiplied channel.
// 255 x 255 fits 16 bits, so 16-bit products do. Every pixel of a logo passes here, hence
// the SSE2 form; other processors take the plain loop.
inline void add_weighted_chunk(const std::uint8_t *__restrict src, std::uint32_t *__restrict sums)
{
#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
    const __m128i halves[2] = {_mm_unpacklo_epi8(pixels, zero), _mm_unpackhi_epi8(pixels, zero)};
    for (int h = 0; h < 2; ++h) {
        const __m128i v = halves[h];
        __m128i weight = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)),
                                             _MM_SHUFFLE(3, 3, 3, 3));
        weight = _mm_or_si128(_mm_andnot_si128(alpha_lanes, weight),
                              _mm_and_si128(alpha_lanes, full));
        const __m128i product = _mm_mullo_epi16(v, weight);
        __m128i *out = reinterpret_cast<__m128i *>(sums + 8 * h);
        _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), _mm_unpacklo_epi16(product, zero)));
        _mm_storeu_si128(out + 1,
                         _mm_add_epi32(_mm_loadu_si128(out + 1), _mm_unpackhi_epi16(product, zero)));
    }
#else
    for (std::size_t p = 0; p < chunk; p += 4) {
        const std::uint32_t alpha = src[p + 3];
        sums[p] += src[p] * alpha;
        sums[p + 1] += src[p + 1] * alpha;
        sums[p + 2] += src[p + 2] * alpha;
        sums[p + 3] += alpha * 255u;
    }
#endif
}

struct Taps {
    int first = 0; // first source index
    std::vector<float> weights;
};

// Lanczos taps of every output sample when the source span [0, in_extent) of `in_size`
// samples becomes `out_size` samples.
std::vector<Taps> lanczos_taps(int in_size, double in_extent, int out_size)
{
    const double scale = in_extent / out_size;
    const double filter_scale = std::max(scale, 1.0);
    const double support = 3.0 * filter_scale;
    std::vector<Taps> taps(static_cast<std::size_t>(out_size));
    std::vector<double> weights;
    for (int i = 0; i < out_size; ++i) {
        const double centre = (i + 0.5) * scale;
        const int first = std::max(static_cast<int>(centre - support + 0.5), 0);
        const int last = std::min(static_cast<int>(centre + support + 0.5), in_size);
        weights.clear();
        double total = 0.0;
        for (int x = first; x < last; ++x) {
            weights.push_back(lanczos3((x - centre + 0.5) / filter_scale));
            total += weights.back();
        }
        Taps &t = taps[static_cast<std::size_t>(i)];
        t.first = first;
        for (const double w : weights)
            t.weights.push_back(static_cast<float>(total != 0.0 ? w / total : 0.0));
    }
    return taps;
}

Plane resample_vertical(const Plane &in, double in_extent, int out_height)
{
    Plane out(in.width, out_height);
    const std::vector<Taps> taps = lanczos_taps(in.height, in_extent, out_height);
    std::vector<float> sum(in.stride);
    for (int j = 0; j < out_height; ++j) {
        const Taps &t = taps[static_cast<std::size_t>(j)];
        std::fill(sum.begin(), sum.end(), 0.0f);
        int y = t.first;
        for (const float w : t.weights) {
            const std::uint8_t *src = in.row(y++);
            for (std::size_t k = 0; k < in.stride; k += chunk)
                accumulate_chunk(src + k, w, sum.data() + k);
        }
        std::uint8_t *dst = out.row(j);
        for (std::size_t k = 0; k < in.stride; k += chunk)
            store_chunk(sum.data() + k, dst + k);
    }
    return out;
}

// Rows become columns. The horizontal pass is the vertical pass between two transpositions:
// one well-vectorised loop instead of two, and a transposition is cheap next to a filter pass.
Plane transposed(const Plane &in)
{
    Plane out(in.height, in.width);
    for (int y = 0; y < in.height; ++y) {
        const std::uint8_t *src = in.row(y);
        for (int x = 0; x < in.width; ++x)
            std::memcpy(out.row(x) + 4 * static_cast<std::size_t>(y), src + 4 * static_cast<std::size_t>(x), 4);
    }
    return out;
}

// Premultiplies and, for a large reduction, first averages blocks of fx x fy pixels: the
// Lanczos pass then still sees at least twice the target resolution, so the result is
// indistinguishable while a big logo costs a fraction of the time. Blocks at the right and
// bottom edges average the pixels they have.
Plane premultiplied_reduced(const QImage &rgba, int fx, int fy)
{
    const int width = rgba.width(), height = rgba.height();
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    const std::size_t full_chunks = row_bytes / chunk * chunk;
    Plane out((width + fx - 1) / fx, (height + fy - 1) / fy);
    // Sums of the block's rows, weighted as add_weighted_chunk does.
    std::vector<std::uint32_t> column_sums(row_bytes + chunk);
    for (int oy = 0; oy < out.height; ++oy) {
        std::fill(column_sums.begin(), column_sums.end(), 0u);
        const int y_end = std::min(height, (oy + 1) * fy);
        for (int y = oy * fy; y < y_end; ++y) {
            const std::uint8_t *src = rgba.constScanLine(y);
            for (std::size_t k = 0; k < full_chunks; k += chunk)
                add_weighted_chunk(src + k, column_sums.data() + k);
            if (full_chunks < row_bytes) {
                // The row's last pixels: a chunk-sized copy keeps reads inside the row.
                std::uint8_t tail[chunk] = {};
                std::memcpy(tail, src + full_chunks, row_bytes - full_chunks);
                add_weighted_chunk(tail, column_sums.data() + full_chunks);
            }
        }
        std::uint8_t *dst = out.row(oy);
        // Multiplications instead of divisions; only the last block of a row can be narrower.
        // Byte stores may alias anything, so the loop keeps its values in locals and writes
        // each pixel once.
        const int rows = y_end - oy * fy;
        const int out_width = out.width;
        const std::uint32_t *sums = column_sums.data();
        const double full_scale = 1.0 / (255.0 * rows * fx);
        const double last_scale = 1.0 / (255.0 * rows * (width - (out_width - 1) * fx));
        for (int ox = 0; ox < out_width; ++ox) {
            const int x_begin = ox * fx, x_end = std::min(width, x_begin + fx);
            std::uint32_t r = 0, g = 0, b = 0, a = 0;
            for (const std::uint32_t *p = sums + 4 * x_begin; p < sums + 4 * x_end; p += 4) {
                r += p[0];
                g += p[1];
                b += p[2];
                a += p[3];
            }
            const double scale = ox + 1 < out_width ? full_scale : last_scale;
            const std::uint8_t pixel[4] = {
                static_cast<std::uint8_t>(r * scale + 0.5), static_cast<std::uint8_t>(g * scale + 0.5),
                static_cast<std::uint8_t>(b * scale + 0.5), static_cast<std::uint8_t>(a * scale + 0.5)};
            std::memcpy(dst + 4 * ox, pixel, 4);
        }
    }
    return out;
}

QImage unpremultiplied(const Plane &plane)
{
    QImage image(plane.width, plane.height, QImage::Format_RGBA8888);
    for (int y = 0; y < plane.height; ++y) {
        const std::uint8_t *src = plane.row(y);
        std::uint8_t *dst = image.scanLine(y);
        for (int x = 0; x < plane.width * 4; x += 4) {
            const int a = src[x + 3];
            for (int c = 0; c < 3; ++c) {
                dst[x + c] = a == 0 || a == 255
                    ? src[x + c]
                    : static_cast<std::uint8_t>(std::min(255, (src[x + c] * 255 + a / 2) / a));
            }
            dst[x + 3] = static_cast<std::uint8_t>(a);
        }
    }
    return image;
}

// The integer block size of the pre-reduction along one axis: keeps at least 2x oversampling.
int reduction_factor(int in_size, int out_size)
{
    return std::max(1, static_cast<int>(static_cast<double>(in_size) / out_size / 2.0));
}

} // namespace

std::optional<QImage> load_logo_image(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > max_logo_pixels)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return to_rgba(image);
}

QImage crop_transparent_edges(const QImage &image)
{
    const QImage rgba = to_rgba(image);
    const int width = rgba.width();
    int left = width, right = -1, top = -1, bottom = -1;
    for (int y = 0; y < rgba.height(); ++y) {
        const std::uint8_t *alpha = rgba.constScanLine(y) + 3;
        int first = 0;
        while (first < width && alpha[4 * first] == 0)
            ++first;
        if (first == width)
            continue;
        // Only the part right of the widest extent found so far can widen it.
        int last = width - 1;
        while (last > right && alpha[4 * last] == 0)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    if (top < 0)
        return rgba;
    return rgba.copy(left, top, right - left + 1, bottom - top + 1);
}

QSize fitted_logo_size(QSize image_size, QSize max_size)
{
    const int width = image_size.width(), height = image_size.height();
    const int max_w = max_size.width(), max_h = max_size.height();
    if (width <= 0 || height <= 0 || (max_w >= width && max_h >= height))
        return image_size;
    if (max_w <= 0 || max_h <= 0)
        return {1, 1};
    const double aspect = static_cast<double>(width) / height;
    if (static_cast<double>(max_w) / max_h >= aspect) {
        const int w = round_aspect(max_h * aspect, [&](int n) {
            return std::abs(aspect - static_cast<double>(n) / max_h);
        });
        return {w, max_h};
    }
    const int h = round_aspect(max_w / aspect, [&](int n) {
        return n == 0 ? 0.0 : std::abs(aspect - static_cast<double>(max_w) / n);
    });
    return {max_w, h};
}

QImage fit_logo(const QImage &image, int max_width, int max_height)
{
    const QImage rgba = to_rgba(image);
    const QSize target = fitted_logo_size(rgba.size(), QSize(max_width, max_height));
    if (rgba.isNull() || target == rgba.size())
        return rgba.copy();
    const int fx = reduction_factor(rgba.width(), target.width());
    const int fy = reduction_factor(rgba.height(), target.height());
    Plane plane = premultiplied_reduced(rgba, fx, fy);
    // The reduced plane's last block may be partial: the Lanczos pass maps exactly the span
    // that the original pixels cover.
    const double extent_x = static_cast<double>(rgba.width()) / fx;
    const double extent_y = static_cast<double>(rgba.height()) / fy;
    if (target.height() != plane.height || extent_y != plane.height)
        plane = resample_vertical(plane, extent_y, target.height());
    if (target.width() != plane.width || extent_x != plane.width)
        plane = transposed(resample_vertical(transposed(plane), extent_x, target.width()));
    return unpremultiplied(plane);
}

QImage apply_opacity(const QImage &image, int opacity)
{
    QImage result = to_rgba(image).copy();
    const auto alpha = static_cast<std::uint8_t>(std::clamp(opacity, 0, 255));
    for (int y = 0; y < result.height(); ++y) {
        std::uint8_t *p = result.scanLine(y);
        for (int x = 0; x < result.width(); ++x) {
            if (p[4 * x + 3] != 0)
                p[4 * x + 3] = alpha;
        }
    }
    return result;
}
