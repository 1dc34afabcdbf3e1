#include "render/logo_planes.h"

#include <algorithm>
#include <cstring>

namespace logo_planes {

#if defined(LEDGERINE_LOGO_SSE2)
// The weights that premultiply two 16-bit RGBA pixels: each pixel's alpha in its colour lanes,
// 255 in its alpha lane, so that alpha itself is kept (a * 255 / 255).
inline __m128i alpha_weights(__m128i pixels)
{
    const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i weight = _mm_shufflehi_epi16(
        _mm_shufflelo_epi16(pixels, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_or_si128(
        _mm_andnot_si128(alpha_lanes, weight), _mm_and_si128(alpha_lanes, _mm_set1_epi16(255)));
}

// premultiplied_reduced without a reduction, in one pass and in 16-bit integers: a weighted
// channel x = c * a (or a * 255) scaled as scale_chunk does, float(x) * float(1 / 255) + 0.5
// truncated, is x / 255 rounded to the nearest (x / 255 never lies within 0.0019 of a half, far
// beyond the float steps' error), and for every x up to 255 * 255 that is
// (x + 128 + ((x + 128) >> 8)) >> 8, none of whose steps leaves 16 bits. The tests hold this
// against the plain kernels.
void premultiply_row_sse2(const std::uint8_t *src, std::size_t row_bytes, std::uint8_t *dst)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(128);
    const auto premultiplied = [&](__m128i v) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(v, alpha_weights(v)), half);
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    };
    for (std::size_t k = 0; k < row_bytes; k += chunk) {
        __m128i pixels;
        if (k + chunk <= row_bytes) {
            pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + k));
        } else {
            std::uint8_t tail[chunk] = {};
            std::memcpy(tail, src + k, row_bytes - k);
            pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(tail));
        }
        const __m128i low = premultiplied(_mm_unpacklo_epi8(pixels, zero));
        const __m128i high = premultiplied(_mm_unpackhi_epi8(pixels, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + k), _mm_packus_epi16(low, high));
    }
}

Plane premultiplied_sse2(const QImage &rgba)
{
    Plane out(rgba.width(), rgba.height());
    for (int y = 0; y < rgba.height(); ++y)
        premultiply_row_sse2(
            rgba.constScanLine(y), static_cast<std::size_t>(rgba.width()) * 4, out.row(y));
    return out;
}
#endif

#if defined(LEDGERINE_LOGO_SSE2)
// premultiplied_sse2 and then resample_vertical in one: each source row is premultiplied once,
// when the first output row needs it, into a ring of as many rows as the longest tap list (the
// taps only move down the picture), so the premultiplied picture never needs memory of its own
// and the rows the filter reads stay in the cache. The same rows meet the same weights.
Plane premultiplied_resampled_vertical_sse2(const QImage &rgba, const std::vector<Taps> &taps)
{
    const int width = rgba.width();
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    std::size_t longest = 1;
    for (const Taps &t : taps)
        longest = std::max(longest, t.weights.size());
    Plane ring(width, static_cast<int>(longest));
    Plane out(width, static_cast<int>(taps.size()));
    std::vector<const std::uint8_t *> rows;
    int next = 0; // the next source row to premultiply
    for (std::size_t j = 0; j < taps.size(); ++j) {
        const Taps &t = taps[j];
        const int end = t.first + static_cast<int>(t.weights.size());
        for (; next < end; ++next)
            premultiply_row_sse2(
                rgba.constScanLine(next), row_bytes, ring.row(next % static_cast<int>(longest)));
        rows.clear();
        for (int y = t.first; y < end; ++y)
            rows.push_back(ring.row(y % static_cast<int>(longest)));
        filter_rows<true>(rows, t.weights, ring.stride, out.row(static_cast<int>(j)));
    }
    return out;
}
#endif

#if defined(LEDGERINE_LOGO_SSE2)
// A chunk of a row, or the row's last bytes (fewer than a chunk) followed by zeros.
inline __m128i load_chunk(const std::uint8_t *bytes, std::size_t count)
{
    if (count == chunk)
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    std::uint8_t tail[chunk] = {};
    std::memcpy(tail, bytes, count);
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(tail));
}

// add_weighted_chunk over `count` rows into sums that start at zero, for every chunk of a row
// of `row_bytes` bytes (the last one read through a copy that stays inside the row); the sums of
// bytes past the row stay as they are.

#if defined(LEDGERINE_LOGO_AVX2)
// add_weighted_rows_sse2 with AVX2: a chunk's 16 bytes widened in order to 16 lanes, each
// pixel's alpha spread over its colour lanes by one shuffle, 255 blended into its alpha lane.
__attribute__((target("avx2"))) void add_weighted_rows_avx2(
    const std::uint8_t *const *rows, int count, std::size_t row_bytes, std::uint32_t *sums)
{
    const __m256i spread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,
        6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
    const __m256i full = _mm256_set1_epi16(255);
    for (std::size_t k = 0; k < row_bytes; k += chunk) {
        __m256i acc[2] = { _mm256_setzero_si256(), _mm256_setzero_si256() };
        const bool whole = k + chunk <= row_bytes;
        for (int r = 0; r < count; ++r) {
            const __m128i pixels = load_chunk(rows[r] + k, whole ? chunk : row_bytes - k);
            const __m256i v = _mm256_cvtepu8_epi16(pixels);
            const __m256i weight = _mm256_blend_epi16(_mm256_shuffle_epi8(v, spread), full, 0x88);
            const __m256i product = _mm256_mullo_epi16(v, weight);
            acc[0]
                = _mm256_add_epi32(acc[0], _mm256_cvtepu16_epi32(_mm256_castsi256_si128(product)));
            acc[1] = _mm256_add_epi32(
                acc[1], _mm256_cvtepu16_epi32(_mm256_extracti128_si256(product, 1)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(sums + k), acc[0]);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(sums + k + 8), acc[1]);
    }
}
#endif

void add_weighted_rows_sse2(
    const std::uint8_t *const *rows, int count, std::size_t row_bytes, std::uint32_t *sums)
{
#if defined(LEDGERINE_LOGO_AVX2)
    if (has_avx2()) {
        add_weighted_rows_avx2(rows, count, row_bytes, sums);
        return;
    }
#endif
    const __m128i zero = _mm_setzero_si128();
    const auto weighted = [](__m128i v) { return _mm_mullo_epi16(v, alpha_weights(v)); };
    for (std::size_t k = 0; k < row_bytes; k += chunk) {
        __m128i acc[4] = { zero, zero, zero, zero };
        const bool whole = k + chunk <= row_bytes;
        for (int r = 0; r < count; ++r) {
            const __m128i pixels = load_chunk(rows[r] + k, whole ? chunk : row_bytes - k);
            const __m128i low = weighted(_mm_unpacklo_epi8(pixels, zero));
            const __m128i high = weighted(_mm_unpackhi_epi8(pixels, zero));
            acc[0] = _mm_add_epi32(acc[0], _mm_unpacklo_epi16(low, zero));
            acc[1] = _mm_add_epi32(acc[1], _mm_unpackhi_epi16(low, zero));
            acc[2] = _mm_add_epi32(acc[2], _mm_unpacklo_epi16(high, zero));
            acc[3] = _mm_add_epi32(acc[3], _mm_unpackhi_epi16(high, zero));
        }
        for (int i = 0; i < 4; ++i)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(sums + k + 4 * i), acc[i]);
    }
}
#endif

// Premultiplies and, for a large reduction, first averages blocks of fx x fy pixels: the
// Lanczos pass then still sees at least twice the target resolution, so the result is
// indistinguishable while a big logo costs a fraction of the time. Blocks at the right and
// bottom edges average the pixels they have.
template <bool Vector> Plane premultiplied_reduced(const QImage &rgba, int fx, int fy)
{
#if defined(LEDGERINE_LOGO_SSE2)
    if constexpr (Vector) {
        if (fx == 1 && fy == 1)
            return premultiplied_sse2(rgba);
    }
#endif
    const int width = rgba.width(), height = rgba.height();
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    const std::size_t full_chunks = row_bytes / chunk * chunk;
    Plane out((width + fx - 1) / fx, (height + fy - 1) / fy);
    // Sums of the block's rows, weighted as add_weighted_chunk does, and of whole blocks; both
    // padded to whole chunks.
    std::vector<std::uint32_t> column_sums(std::max(row_bytes + chunk, out.stride));
    std::vector<std::uint32_t> block_sums(out.stride);
    for (int oy = 0; oy < out.height; ++oy) {
        const int y_end = std::min(height, (oy + 1) * fy);
        bool summed = false;
#if defined(LEDGERINE_LOGO_SSE2)
        if constexpr (Vector) {
            // The block's rows summed a chunk at a time in registers, each chunk's sums stored
            // once: the same sums as the loop below, with no clearing and no re-reading.
            const std::uint8_t *rows[256];
            int count = 0;
            for (int y = oy * fy; y < y_end && count < 256; ++y)
                rows[count++] = rgba.constScanLine(y);
            if (count == y_end - oy * fy) {
                add_weighted_rows_sse2(rows, count, row_bytes, column_sums.data());
                summed = true;
            }
        }
#endif
        if (!summed) {
            std::fill(column_sums.begin(), column_sums.end(), 0u);
            for (int y = oy * fy; y < y_end; ++y) {
                const std::uint8_t *src = rgba.constScanLine(y);
                for (std::size_t k = 0; k < full_chunks; k += chunk)
                    add_weighted_chunk<Vector>(src + k, column_sums.data() + k);
                if (full_chunks < row_bytes) {
                    // The row's last pixels: a chunk-sized copy keeps reads inside the row.
                    std::uint8_t tail[chunk] = {};
                    std::memcpy(tail, src + full_chunks, row_bytes - full_chunks);
                    add_weighted_chunk<Vector>(tail, column_sums.data() + full_chunks);
                }
            }
        }
        // Each output pixel's sums over its block, then one scaling to bytes for the row.
        const std::uint32_t *sums = column_sums.data();
        if (fx > 1) {
            for (int ox = 0; ox < out.width; ++ox) {
                const int x_begin = ox * fx, x_end = std::min(width, x_begin + fx);
#if defined(LEDGERINE_LOGO_SSE2)
                if constexpr (Vector) {
                    __m128i block = _mm_setzero_si128();
                    for (int x = x_begin; x < x_end; ++x)
                        block = _mm_add_epi32(block,
                            _mm_loadu_si128(reinterpret_cast<const __m128i *>(sums + 4 * x)));
                    _mm_storeu_si128(
                        reinterpret_cast<__m128i *>(block_sums.data() + 4 * ox), block);
                    continue;
                }
#endif
                std::uint32_t total[4] = { 0, 0, 0, 0 };
                for (const std::uint32_t *p = sums + 4 * x_begin; p < sums + 4 * x_end; p += 4) {
                    for (int c = 0; c < 4; ++c)
                        total[c] += p[c];
                }
                std::memcpy(block_sums.data() + 4 * ox, total, sizeof total);
            }
            sums = block_sums.data();
        }
        const int rows = y_end - oy * fy;
        std::uint8_t *dst = out.row(oy);
        const auto full_scale = static_cast<float>(1.0 / (255.0 * rows * fx));
        for (std::size_t k = 0; k < out.stride; k += chunk)
            scale_chunk(sums + k, full_scale, dst + k);
        // Only the last block of a row can be narrower.
        const int last_width = width - (out.width - 1) * fx;
        if (last_width != fx) {
            const auto last_scale = static_cast<float>(1.0 / (255.0 * rows * last_width));
            for (std::size_t k = 4 * static_cast<std::size_t>(out.width - 1);
                 k < 4 * static_cast<std::size_t>(out.width); ++k)
                dst[k] = static_cast<std::uint8_t>(static_cast<float>(sums[k]) * last_scale + 0.5f);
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

template Plane premultiplied_reduced<true>(const QImage &, int, int);
template Plane premultiplied_reduced<false>(const QImage &, int, int);

} // namespace logo_planes
