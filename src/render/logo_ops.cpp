#include "render/logo_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define LEDGERINE_LOGO_SSE2 1
#endif
// With GCC or Clang on x86, the vertical pass also has an AVX2 form, chosen at run time on
// processors that have it; it computes the very same integer sums, 32 bytes at a time.
#if defined(LEDGERINE_LOGO_SSE2) && (defined(__GNUC__) || defined(__clang__))                      \
    && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define LEDGERINE_LOGO_AVX2 1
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

// The memory of planes that a thread no longer uses, kept for its next planes (up to
// kept_plane_bytes in all): a new logo's fits then write into memory the process already has,
// instead of fresh pages that the system must first hand out one by one.
struct PlaneMemory {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

constexpr std::size_t kept_plane_bytes = 16u << 20;

std::vector<PlaneMemory> &spare_plane_memory()
{
    thread_local std::vector<PlaneMemory> spare;
    return spare;
}

// At least `size` bytes, their contents undefined: the smallest kept block that holds them, or
// a new one.
PlaneMemory take_plane_memory(std::size_t size)
{
    if (size == 0)
        return {};
    std::vector<PlaneMemory> &spare = spare_plane_memory();
    auto best = spare.end();
    for (auto it = spare.begin(); it != spare.end(); ++it) {
        if (it->size >= size && (best == spare.end() || it->size < best->size))
            best = it;
    }
    if (best != spare.end()) {
        PlaneMemory memory = std::move(*best);
        spare.erase(best);
        return memory;
    }
    return { std::unique_ptr<std::uint8_t[]>(new std::uint8_t[size]), size };
}

void give_back_plane_memory(PlaneMemory memory)
{
    if (!memory.bytes)
        return;
    std::vector<PlaneMemory> &spare = spare_plane_memory();
    std::size_t kept = memory.size;
    for (const PlaneMemory &m : spare)
        kept += m.size;
    if (kept <= kept_plane_bytes)
        spare.push_back(std::move(memory));
}

// Every pass writes every byte of the rows it makes, padding included, so a plane's memory is
// not cleared first.
struct Plane {
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    PlaneMemory memory;

    Plane(int w, int h)
        : width(w)
        , height(h)
        , stride((static_cast<std::size_t>(w) * 4 + chunk - 1) / chunk * chunk)
        , memory(take_plane_memory(stride * static_cast<std::size_t>(h)))
    {
    }
    Plane(Plane &&other) noexcept
        : width(other.width)
        , height(other.height)
        , stride(other.stride)
        , memory(std::move(other.memory))
    {
    }
    Plane &operator=(Plane &&other) noexcept
    {
        if (this != &other) {
            give_back_plane_memory(std::move(memory));
            width = other.width;
            height = other.height;
            stride = other.stride;
            memory = std::move(other.memory);
        }
        return *this;
    }
    ~Plane() { give_back_plane_memory(std::move(memory)); }
    std::uint8_t *row(int y) { return memory.bytes.get() + static_cast<std::size_t>(y) * stride; }
    const std::uint8_t *row(int y) const
    {
        return memory.bytes.get() + static_cast<std::size_t>(y) * stride;
    }
};

// One chunk of 4 pixels, every channel weighted: colours by their pixel's alpha and alpha by
// 255, so that one division by 255 x (pixels summed) later gives each premultiplied channel.
// 255 x 255 fits 16 bits, so 16-bit products do. Every pixel of a logo passes here, hence
// the SSE2 form; other processors take the plain loop.
template <bool Vector>
inline void add_weighted_chunk(const std::uint8_t *__restrict src, std::uint32_t *__restrict sums)
{
#if defined(LEDGERINE_LOGO_SSE2)
    if constexpr (Vector) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
        const __m128i full = _mm_set1_epi16(255);
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
        const __m128i halves[2]
            = { _mm_unpacklo_epi8(pixels, zero), _mm_unpackhi_epi8(pixels, zero) };
        for (int h = 0; h < 2; ++h) {
            const __m128i v = halves[h];
            __m128i weight = _mm_shufflehi_epi16(
                _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
            weight = _mm_or_si128(
                _mm_andnot_si128(alpha_lanes, weight), _mm_and_si128(alpha_lanes, full));
            const __m128i product = _mm_mullo_epi16(v, weight);
            __m128i *out = reinterpret_cast<__m128i *>(sums + 8 * h);
            _mm_storeu_si128(
                out, _mm_add_epi32(_mm_loadu_si128(out), _mm_unpacklo_epi16(product, zero)));
            _mm_storeu_si128(out + 1,
                _mm_add_epi32(_mm_loadu_si128(out + 1), _mm_unpackhi_epi16(product, zero)));
        }
        return;
    }
#endif
    for (std::size_t p = 0; p < chunk; p += 4) {
        const std::uint32_t alpha = src[p + 3];
        sums[p] += src[p] * alpha;
        sums[p + 1] += src[p + 1] * alpha;
        sums[p + 2] += src[p + 2] * alpha;
        sums[p + 3] += alpha * 255u;
    }
}

// sums x scale to bytes, rounded, for one chunk; the loop vectorises. Floats hold the sums of
// blocks up to 258 pixels exactly, and larger ones to far better than one level.
inline void scale_chunk(
    const std::uint32_t *__restrict sums, float scale, std::uint8_t *__restrict dst)
{
    for (std::size_t j = 0; j < chunk; ++j) {
        const auto value = static_cast<float>(static_cast<std::int32_t>(sums[j]));
        dst[j] = static_cast<std::uint8_t>(static_cast<int>(value * scale + 0.5f));
    }
}

// Lanczos weights in fixed point: 14 fraction bits fit 16-bit lanes with the negative lobes,
// and the weighted sums of bytes stay far inside 32 bits.
constexpr int weight_bits = 14;

struct Taps {
    int first = 0; // first source index
    std::vector<std::int16_t> weights;
};

// Lanczos taps of every output sample when the source span [0, in_extent) of `in_size`
// samples becomes `out_size` samples. The rounded weights of each sample are corrected to sum
// to exactly one, so a flat colour stays exactly that colour.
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
        const int last
            = std::max(std::min(static_cast<int>(centre + support + 0.5), in_size), first + 1);
        weights.clear();
        double total = 0.0;
        for (int x = first; x < last; ++x) {
            weights.push_back(lanczos3((x - centre + 0.5) / filter_scale));
            total += weights.back();
        }
        Taps &t = taps[static_cast<std::size_t>(i)];
        t.first = first;
        int sum = 0;
        std::size_t largest = 0;
        for (std::size_t k = 0; k < weights.size(); ++k) {
            const double w = total != 0.0 ? weights[k] / total : (k == 0 ? 1.0 : 0.0);
            t.weights.push_back(static_cast<std::int16_t>(std::lround(w * (1 << weight_bits))));
            sum += t.weights.back();
            if (t.weights[k] > t.weights[largest])
                largest = k;
        }
        t.weights[largest]
            = static_cast<std::int16_t>(t.weights[largest] + (1 << weight_bits) - sum);
    }
    return taps;
}

#if defined(LEDGERINE_LOGO_AVX2)
// filter_rows' SSE2 form on 32 bytes at a time; a last 16-byte chunk, if any, is left to the
// caller. Unpacking and packing both work within each 128-bit half, so every byte keeps its
// place.
__attribute__((target("avx2"))) std::size_t filter_rows_avx2(const std::uint8_t *const *rows,
    const std::int16_t *weights, std::size_t count, std::size_t bytes, std::uint8_t *out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i bias = _mm256_set1_epi32(1 << (weight_bits - 1));
    std::size_t k = 0;
    for (; k + 32 <= bytes; k += 32) {
        __m256i sum[4] = { bias, bias, bias, bias };
        std::size_t t = 0;
        for (; t + 1 < count; t += 2) {
            const auto wa = static_cast<std::uint16_t>(weights[t]);
            const auto wb = static_cast<std::uint16_t>(weights[t + 1]);
            const __m256i w
                = _mm256_set1_epi32(static_cast<int>((std::uint32_t { wb } << 16) | wa));
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[t] + k));
            const __m256i b
                = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[t + 1] + k));
            const __m256i a_lo = _mm256_unpacklo_epi8(a, zero),
                          a_hi = _mm256_unpackhi_epi8(a, zero);
            const __m256i b_lo = _mm256_unpacklo_epi8(b, zero),
                          b_hi = _mm256_unpackhi_epi8(b, zero);
            sum[0]
                = _mm256_add_epi32(sum[0], _mm256_madd_epi16(_mm256_unpacklo_epi16(a_lo, b_lo), w));
            sum[1]
                = _mm256_add_epi32(sum[1], _mm256_madd_epi16(_mm256_unpackhi_epi16(a_lo, b_lo), w));
            sum[2]
                = _mm256_add_epi32(sum[2], _mm256_madd_epi16(_mm256_unpacklo_epi16(a_hi, b_hi), w));
            sum[3]
                = _mm256_add_epi32(sum[3], _mm256_madd_epi16(_mm256_unpackhi_epi16(a_hi, b_hi), w));
        }
        if (t < count) {
            const __m256i w
                = _mm256_set1_epi32(static_cast<int>(static_cast<std::uint16_t>(weights[t])));
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[t] + k));
            const __m256i a_lo = _mm256_unpacklo_epi8(a, zero),
                          a_hi = _mm256_unpackhi_epi8(a, zero);
            sum[0]
                = _mm256_add_epi32(sum[0], _mm256_madd_epi16(_mm256_unpacklo_epi16(a_lo, zero), w));
            sum[1]
                = _mm256_add_epi32(sum[1], _mm256_madd_epi16(_mm256_unpackhi_epi16(a_lo, zero), w));
            sum[2]
                = _mm256_add_epi32(sum[2], _mm256_madd_epi16(_mm256_unpacklo_epi16(a_hi, zero), w));
            sum[3]
                = _mm256_add_epi32(sum[3], _mm256_madd_epi16(_mm256_unpackhi_epi16(a_hi, zero), w));
        }
        const __m256i low = _mm256_packs_epi32(
            _mm256_srai_epi32(sum[0], weight_bits), _mm256_srai_epi32(sum[1], weight_bits));
        const __m256i high = _mm256_packs_epi32(
            _mm256_srai_epi32(sum[2], weight_bits), _mm256_srai_epi32(sum[3], weight_bits));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + k), _mm256_packus_epi16(low, high));
    }
    return k;
}

bool has_avx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

// One output row of the vertical pass: the rows weighted and summed, rounded and clamped to
// bytes, over `bytes` bytes (a whole number of chunks).
template <bool Vector>
void filter_rows(const std::vector<const std::uint8_t *> &rows,
    const std::vector<std::int16_t> &weights, std::size_t bytes, std::uint8_t *out)
{
#if defined(LEDGERINE_LOGO_SSE2)
    if constexpr (Vector) {
        // Two rows at a time: their bytes interleaved as 16-bit pairs meet the pair of weights in
        // one multiply-add. A chunk's sums stay in registers until its bytes are stored.
        const std::size_t count = rows.size();
        const __m128i zero = _mm_setzero_si128();
        const __m128i bias = _mm_set1_epi32(1 << (weight_bits - 1));
        std::size_t start = 0;
#if defined(LEDGERINE_LOGO_AVX2)
        if (has_avx2())
            start = filter_rows_avx2(rows.data(), weights.data(), count, bytes, out);
#endif
        for (std::size_t k = start; k < bytes; k += chunk) {
            __m128i sum[4] = { bias, bias, bias, bias };
            for (std::size_t t = 0; t < count; t += 2) {
                const bool pair = t + 1 < count;
                const auto wa = static_cast<std::uint16_t>(weights[t]);
                const auto wb = static_cast<std::uint16_t>(pair ? weights[t + 1] : 0);
                const __m128i w
                    = _mm_set1_epi32(static_cast<int>((std::uint32_t { wb } << 16) | wa));
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[t] + k));
                const __m128i b = pair
                    ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[t + 1] + k))
                    : zero;
                const __m128i a_lo = _mm_unpacklo_epi8(a, zero), a_hi = _mm_unpackhi_epi8(a, zero);
                const __m128i b_lo = _mm_unpacklo_epi8(b, zero), b_hi = _mm_unpackhi_epi8(b, zero);
                sum[0] = _mm_add_epi32(sum[0], _mm_madd_epi16(_mm_unpacklo_epi16(a_lo, b_lo), w));
                sum[1] = _mm_add_epi32(sum[1], _mm_madd_epi16(_mm_unpackhi_epi16(a_lo, b_lo), w));
                sum[2] = _mm_add_epi32(sum[2], _mm_madd_epi16(_mm_unpacklo_epi16(a_hi, b_hi), w));
                sum[3] = _mm_add_epi32(sum[3], _mm_madd_epi16(_mm_unpackhi_epi16(a_hi, b_hi), w));
            }
            const __m128i low = _mm_packs_epi32(
                _mm_srai_epi32(sum[0], weight_bits), _mm_srai_epi32(sum[1], weight_bits));
            const __m128i high = _mm_packs_epi32(
                _mm_srai_epi32(sum[2], weight_bits), _mm_srai_epi32(sum[3], weight_bits));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + k), _mm_packus_epi16(low, high));
        }
        return;
    }
#endif
    for (std::size_t k = 0; k < bytes; ++k) {
        std::int32_t sum = 1 << (weight_bits - 1);
        for (std::size_t t = 0; t < rows.size(); ++t)
            sum += rows[t][k] * weights[t];
        out[k] = static_cast<std::uint8_t>(std::clamp(sum >> weight_bits, 0, 255));
    }
}

template <bool Vector> Plane resample_vertical(const Plane &in, const std::vector<Taps> &taps)
{
    const int out_height = static_cast<int>(taps.size());
    Plane out(in.width, out_height);
    std::vector<const std::uint8_t *> rows;
    for (int j = 0; j < out_height; ++j) {
        const Taps &t = taps[static_cast<std::size_t>(j)];
        rows.clear();
        for (std::size_t k = 0; k < t.weights.size(); ++k)
            rows.push_back(in.row(t.first + static_cast<int>(k)));
        filter_rows<Vector>(rows, t.weights, in.stride, out.row(j));
    }
    return out;
}

// Rows become columns. The horizontal pass is the vertical pass between two transpositions:
// one well-vectorised loop instead of two, and a transposition is cheap next to a filter pass.
// Tiles of 16 x 16 pixels keep both the rows read and the rows written in the cache.
Plane transposed(const Plane &in)
{
    constexpr int tile = 16;
    Plane out(in.height, in.width);
    const std::size_t used = 4 * static_cast<std::size_t>(out.width);
    for (int x = 0; x < out.height; ++x)
        std::memset(out.row(x) + used, 0, out.stride - used);
    for (int y0 = 0; y0 < in.height; y0 += tile) {
        const int y1 = std::min(in.height, y0 + tile);
        for (int x0 = 0; x0 < in.width; x0 += tile) {
            const int x1 = std::min(in.width, x0 + tile);
#if defined(LEDGERINE_LOGO_SSE2)
            if (y1 - y0 == tile && x1 - x0 == tile) {
                // Whole tiles as 4 x 4 blocks of pixels, each turned in registers.
                for (int y = y0; y < y1; y += 4) {
                    for (int x = x0; x < x1; x += 4) {
                        const auto load = [&](int r) {
                            return _mm_loadu_si128(reinterpret_cast<const __m128i *>(
                                in.row(y + r) + 4 * static_cast<std::size_t>(x)));
                        };
                        const __m128i r0 = load(0), r1 = load(1), r2 = load(2), r3 = load(3);
                        const __m128i t0 = _mm_unpacklo_epi32(r0, r1),
                                      t1 = _mm_unpackhi_epi32(r0, r1);
                        const __m128i t2 = _mm_unpacklo_epi32(r2, r3),
                                      t3 = _mm_unpackhi_epi32(r2, r3);
                        const __m128i columns[4]
                            = { _mm_unpacklo_epi64(t0, t2), _mm_unpackhi_epi64(t0, t2),
                                  _mm_unpacklo_epi64(t1, t3), _mm_unpackhi_epi64(t1, t3) };
                        for (int c = 0; c < 4; ++c)
                            _mm_storeu_si128(reinterpret_cast<__m128i *>(
                                                 out.row(x + c) + 4 * static_cast<std::size_t>(y)),
                                columns[c]);
                    }
                }
                continue;
            }
#endif
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t *src = in.row(y);
                for (int x = x0; x < x1; ++x)
                    std::memcpy(out.row(x) + 4 * static_cast<std::size_t>(y),
                        src + 4 * static_cast<std::size_t>(x), 4);
            }
        }
    }
    return out;
}

#if defined(LEDGERINE_LOGO_SSE2)
// premultiplied_reduced without a reduction, in one pass and in 16-bit integers: a weighted
// channel x = c * a (or a * 255) scaled as scale_chunk does, float(x) * float(1 / 255) + 0.5
// truncated, is x / 255 rounded to the nearest (x / 255 never lies within 0.0019 of a half, far
// beyond the float steps' error), and for every x up to 255 * 255 that is
// (x + 128 + ((x + 128) >> 8)) >> 8, none of whose steps leaves 16 bits. The tests hold this
// against the plain kernels.
void premultiply_row_sse2(const std::uint8_t *src, std::size_t row_bytes, std::uint8_t *dst)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(128);
    const auto premultiplied = [&](__m128i v) {
        __m128i weight = _mm_shufflehi_epi16(
            _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        weight
            = _mm_or_si128(_mm_andnot_si128(alpha_lanes, weight), _mm_and_si128(alpha_lanes, full));
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(v, weight), half);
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
            __m128i pixels;
            if (whole) {
                pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[r] + k));
            } else {
                std::uint8_t tail[chunk] = {};
                std::memcpy(tail, rows[r] + k, row_bytes - k);
                pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(tail));
            }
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
    const __m128i alpha_lanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255);
    const auto weighted = [&](__m128i v) {
        __m128i weight = _mm_shufflehi_epi16(
            _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        weight
            = _mm_or_si128(_mm_andnot_si128(alpha_lanes, weight), _mm_and_si128(alpha_lanes, full));
        return _mm_mullo_epi16(v, weight);
    };
    for (std::size_t k = 0; k < row_bytes; k += chunk) {
        __m128i acc[4] = { zero, zero, zero, zero };
        const bool whole = k + chunk <= row_bytes;
        for (int r = 0; r < count; ++r) {
            __m128i pixels;
            if (whole) {
                pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[r] + k));
            } else {
                std::uint8_t tail[chunk] = {};
                std::memcpy(tail, rows[r] + k, row_bytes - k);
                pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(tail));
            }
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

// The integer block size of the pre-reduction along one axis: keeps at least 2x oversampling.
int reduction_factor(int in_size, int out_size)
{
    return std::max(1, static_cast<int>(static_cast<double>(in_size) / out_size / 2.0));
}

} // namespace

QSize fitted_logo_size(QSize image_size, QSize max_size)
{
    const int width = image_size.width(), height = image_size.height();
    const int max_w = max_size.width(), max_h = max_size.height();
    if (width <= 0 || height <= 0 || (max_w >= width && max_h >= height))
        return image_size;
    if (max_w <= 0 || max_h <= 0)
        return { 1, 1 };
    const double aspect = static_cast<double>(width) / height;
    if (static_cast<double>(max_w) / max_h >= aspect) {
        const int w = round_aspect(max_h * aspect,
            [&](int n) { return std::abs(aspect - static_cast<double>(n) / max_h); });
        return { w, max_h };
    }
    const int h = round_aspect(max_w / aspect,
        [&](int n) { return n == 0 ? 0.0 : std::abs(aspect - static_cast<double>(max_w) / n); });
    return { max_w, h };
}

namespace {

template <bool Vector> QImage fitted_with(const QImage &image, int max_width, int max_height)
{
    const QImage rgba = to_rgba(image);
    const QSize target = fitted_logo_size(rgba.size(), QSize(max_width, max_height));
    if (rgba.isNull() || target == rgba.size())
        return rgba.copy();
    const int fx = reduction_factor(rgba.width(), target.width());
    const int fy = reduction_factor(rgba.height(), target.height());
    // The reduced plane's last block may be partial: the Lanczos pass maps exactly the span
    // that the original pixels cover.
    const double extent_x = static_cast<double>(rgba.width()) / fx;
    const double extent_y = static_cast<double>(rgba.height()) / fy;
    const int in_height = (rgba.height() + fy - 1) / fy;
    // A square logo's two passes share their taps.
    std::vector<Taps> taps_y;
    const bool vertical = target.height() != in_height || extent_y != in_height;
    if (vertical)
        taps_y = lanczos_taps(in_height, extent_y, target.height());
    Plane plane(0, 0);
#if defined(LEDGERINE_LOGO_SSE2)
    if (Vector && vertical && fx == 1 && fy == 1)
        plane = premultiplied_resampled_vertical_sse2(rgba, taps_y);
    else
#endif
    {
        plane = premultiplied_reduced<Vector>(rgba, fx, fy);
        if (vertical)
            plane = resample_vertical<Vector>(plane, taps_y);
    }
    if (target.width() != plane.width || extent_x != plane.width) {
        const bool same = !taps_y.empty() && in_height == plane.width && extent_y == extent_x
            && target.height() == target.width();
        const std::vector<Taps> taps_x
            = same ? std::move(taps_y) : lanczos_taps(plane.width, extent_x, target.width());
        plane = transposed(resample_vertical<Vector>(transposed(plane), taps_x));
    }
    return unpremultiplied(plane);
}

} // namespace

QImage fit_logo(const QImage &image, int max_width, int max_height)
{
    return fitted_with<true>(image, max_width, max_height);
}

QImage fit_logo_portable(const QImage &image, int max_width, int max_height)
{
    return fitted_with<false>(image, max_width, max_height);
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
