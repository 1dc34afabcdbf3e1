/*
 * Resamples premultiplied planes with a Lanczos filter in fixed-point arithmetic. lanczos_taps
 * works out which source rows feed an output row and with what weights, resample_vertical gathers
 * those rows, and filter_rows sums them into bytes; transposed lets the same vertical pass serve
 * the other axis. The vector and plain loops use the same integer weights, rounding and clamping,
 * so they must be changed together to keep giving equal bytes. Planes draw their memory from a
 * per-thread list of spare blocks and hand it back when they are destroyed.
 */
#include "render/logo_planes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace logo_planes {

// 16 MiB for each thread, since the list it limits is thread-local.
constexpr std::size_t kept_plane_bytes = 16u << 20;

// Being thread-local, the list needs no lock; a block joins the list of the thread that gives it
// back, whichever thread took it.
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
        // With spare blocks of 100, 400 and 200 bytes, a request for 150 takes the 200, leaving
        // the 400 for a larger plane.
        if (it->size >= size && (best == spare.end() || it->size < best->size))
            best = it;
    }
    if (best != spare.end()) {
        // The block is moved out before its entry is erased, or the erase would free it. It keeps
        // its full size, which may exceed the request, so that it is counted correctly when it
        // comes back.
        PlaneMemory memory = std::move(*best);
        spare.erase(best);
        return memory;
    }
    return { std::unique_ptr<std::uint8_t[]>(new std::uint8_t[size]), size };
}

// A block that would push the total over the limit is freed when the parameter goes out of scope:
// with 10 MiB kept, one of 8 MiB is dropped. Moved-from and empty planes arrive here with null
// bytes and are ignored.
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

namespace {

double lanczos3(double x)
{
    if (x <= -3.0 || x >= 3.0)
        return 0.0;
    // The formula would divide zero by zero here; 1 is its limit.
    if (x == 0.0)
        return 1.0;
    const double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

} // namespace

// Each output sample is centred on its place in the source and takes the source samples within the
// filter's reach. Halving 100 samples to 50 gives a scale of 2 and a reach of 6: output 10 has its
// centre at 21 and uses samples 15 to 26, while output 0, centred at 1, is cut at the edge to
// samples 0 to 6.
std::vector<Taps> lanczos_taps(int in_size, double in_extent, int out_size)
{
    const double scale = in_extent / out_size;
    // Shrinking stretches the filter so that no source sample is skipped; at a scale below 1 it
    // keeps its natural width of 3 on either side.
    const double filter_scale = std::max(scale, 1.0);
    const double support = 3.0 * filter_scale;
    std::vector<Taps> taps(static_cast<std::size_t>(out_size));
    std::vector<double> weights;
    for (int i = 0; i < out_size; ++i) {
        const double centre = (i + 0.5) * scale;
        const int first = std::max(static_cast<int>(centre - support + 0.5), 0);
        // The range holds at least one sample, so the weights are never empty and the correction
        // below has an element to adjust.
        const int last
            = std::max(std::min(static_cast<int>(centre + support + 0.5), in_size), first + 1);
        weights.clear();
        double total = 0.0;
        for (int x = first; x < last; ++x) {
            // The added 0.5 measures from the middle of the source sample, matching the way the
            // centre was computed.
            weights.push_back(lanczos3((x - centre + 0.5) / filter_scale));
            total += weights.back();
        }
        Taps &t = taps[static_cast<std::size_t>(i)];
        t.first = first;
        int sum = 0;
        std::size_t largest = 0;
        for (std::size_t k = 0; k < weights.size(); ++k) {
            // Dividing by the total makes up for taps cut off at the edges. Should the total be
            // zero, the first sample takes the whole weight.
            const double w = total != 0.0 ? weights[k] / total : (k == 0 ? 1.0 : 0.0);
            t.weights.push_back(static_cast<std::int16_t>(std::lround(w * (1 << weight_bits))));
            sum += t.weights.back();
            if (t.weights[k] > t.weights[largest])
                largest = k;
        }
        // Rounding can leave the sum slightly off 16384. Three equal weights round to 5461 each,
        // 16383 together, so the first becomes 5462. The largest weight takes the difference
        // because it is changed least in proportion.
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
    // Half of the final divisor, so that the shift by weight_bits rounds to nearest instead of
    // down.
    const __m256i bias = _mm256_set1_epi32(1 << (weight_bits - 1));
    std::size_t k = 0;
    for (; k + 32 <= bytes; k += 32) {
        __m256i sum[4] = { bias, bias, bias, bias };
        // As in the SSE2 form, an odd last row is paired with zeros at weight 0.
        for (std::size_t t = 0; t < count; t += 2) {
            const bool pair = t + 1 < count;
            const auto wa = static_cast<std::uint16_t>(weights[t]);
            const auto wb = static_cast<std::uint16_t>(pair ? weights[t + 1] : 0);
            // The first row's weight sits in the low 16 bits and the second's in the high 16, the
            // order in which unpacking interleaves their samples; each multiply-add then yields a
            // x wa + b x wb.
            const __m256i w
                = _mm256_set1_epi32(static_cast<int>((std::uint32_t { wb } << 16) | wa));
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[t] + k));
            const __m256i b = pair
                ? _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[t + 1] + k))
                : zero;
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
        // The shifted sums are packed to signed 16 bits and then to unsigned bytes with
        // saturation, which does the work of the plain loop's clamp to 0..255.
        const __m256i low = _mm256_packs_epi32(
            _mm256_srai_epi32(sum[0], weight_bits), _mm256_srai_epi32(sum[1], weight_bits));
        const __m256i high = _mm256_packs_epi32(
            _mm256_srai_epi32(sum[2], weight_bits), _mm256_srai_epi32(sum[3], weight_bits));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + k), _mm256_packus_epi16(low, high));
    }
    // The number of bytes done, where the caller carries on: 32 for a row of 48.
    return k;
}

// The processor is asked once, at the first call; later calls read the stored answer.
bool has_avx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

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
        // Whole chunks are loaded and stored, so the row length must be a multiple of 16; a
        // plane's stride is.
        for (std::size_t k = start; k < bytes; k += chunk) {
            __m128i sum[4] = { bias, bias, bias, bias };
            for (std::size_t t = 0; t < count; t += 2) {
                // Five rows are taken as (0, 1), (2, 3) and (4, zeros).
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
        // Starts at one half in fixed point: bytes 10 and 13 at weight 8192 each sum to 188416,
        // and with 8192 added the shift gives 12 for 11.5.
        std::int32_t sum = 1 << (weight_bits - 1);
        for (std::size_t t = 0; t < rows.size(); ++t)
            sum += rows[t][k] * weights[t];
        out[k] = static_cast<std::uint8_t>(std::clamp(sum >> weight_bits, 0, 255));
    }
}

// The taps must stay within the rows of the input, as no index is checked here. Input and output
// have the same width and hence the same stride.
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
        // Filtering the full stride also writes the output's padding, computed from the input's
        // padding, so that has to be initialised too.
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
    // The copies below fill just the pixels, yet a following filter pass reads the padding as
    // well, so it is cleared here. An input 5 rows high makes rows of 20 used bytes in a stride of
    // 32, leaving 12 to clear.
    const std::size_t used = 4 * static_cast<std::size_t>(out.width);
    for (int x = 0; x < out.height; ++x)
        std::memset(out.row(x) + used, 0, out.stride - used);
    for (int y0 = 0; y0 < in.height; y0 += tile) {
        const int y1 = std::min(in.height, y0 + tile);
        for (int x0 = 0; x0 < in.width; x0 += tile) {
            const int x1 = std::min(in.width, x0 + tile);
#if defined(LEDGERINE_LOGO_SSE2)
            // Partial tiles at the right and bottom edges fall through to the pixel loop: a width
            // of 40 gives two whole tiles and one of 8 columns.
            if (y1 - y0 == tile && x1 - x0 == tile) {
                // Whole tiles as 4 x 4 blocks of pixels, each turned in registers.
                for (int y = y0; y < y1; y += 4) {
                    for (int x = x0; x < x1; x += 4) {
                        const auto load = [&](int r) {
                            return _mm_loadu_si128(reinterpret_cast<const __m128i *>(
                                in.row(y + r) + 4 * static_cast<std::size_t>(x)));
                        };
                        const __m128i r0 = load(0), r1 = load(1), r2 = load(2), r3 = load(3);
                        // Pairs of rows are interleaved by pixel, then joined by halves: t0 holds
                        // r0[0] r1[0] r0[1] r1[1], t2 the same from r2 and r3, and their low
                        // halves together form column 0.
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

// The template bodies live in this file, so both forms are instantiated here for callers that see
// just the declarations.
template void filter_rows<true>(const std::vector<const std::uint8_t *> &,
    const std::vector<std::int16_t> &, std::size_t, std::uint8_t *);
template void filter_rows<false>(const std::vector<const std::uint8_t *> &,
    const std::vector<std::int16_t> &, std::size_t, std::uint8_t *);
template Plane resample_vertical<true>(const Plane &, const std::vector<Taps> &);
template Plane resample_vertical<false>(const Plane &, const std::vector<Taps> &);

} // namespace logo_planes
