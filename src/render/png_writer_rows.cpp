#include "render/png_writer_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>

// The row kernels of the PNG writer: unpacking 4-byte pixels to R, G, B and the choice between
// the Up and Sub filters. Each has a plain C++ form that any processor runs and, on x86, a
// vector form that gives the same bytes.

namespace {

constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kFilterSub = 1;
constexpr std::uint8_t kFilterUp = 2;

// Bytewise a - b of eight bytes at once: no borrow crosses from one byte into the next.
std::uint64_t bytewise_minus(std::uint64_t a, std::uint64_t b)
{
    constexpr std::uint64_t high = 0x8080808080808080u;
    return ((a | high) - (b & ~high)) ^ ((a ^ ~b) & high);
}

// 0x01 in each byte of the word that is not zero, 0x00 in the others.
std::uint64_t nonzero_flags(std::uint64_t word)
{
    constexpr std::uint64_t low7 = 0x7f7f7f7f7f7f7f7fu;
    return (((((word & low7) + low7) | word) & ~low7) >> 7);
}

// The sum of the eight byte counters of a word.
int byte_sum(std::uint64_t counters)
{
    return int((counters * 0x0101010101010101u) >> 56);
}

std::uint64_t load8(const std::uint8_t *p)
{
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// The colour bytes of one 4-byte pixel read as a little-endian word, as R | G << 8 | B << 16.
template <int R, int G, int B> std::uint32_t colour_bytes(std::uint32_t pixel)
{
    return ((pixel >> (8 * R)) & 0xffu) | (((pixel >> (8 * G)) & 0xffu) << 8)
        | (((pixel >> (8 * B)) & 0xffu) << 16);
}

// R, G, B of each 4-byte pixel. On a little-endian machine two pixels go at a time through one
// 64-bit word. Each 8-byte store carries the 6 bytes of two pixels and 2 bytes that the next
// pixel overwrites, so the words stop short of the row's last pixel.
template <int R, int G, int B>
void colour_row(const std::uint8_t *row, int width, std::uint8_t *out)
{
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 3 <= width; x += 2, row += 8, out += 6) {
            const std::uint64_t pixels = load8(row);
            const std::uint64_t packed = colour_bytes<R, G, B>(std::uint32_t(pixels))
                | std::uint64_t(colour_bytes<R, G, B>(std::uint32_t(pixels >> 32))) << 24;
            std::memcpy(out, &packed, 8);
        }
    }
    for (; x < width; ++x, row += 4, out += 3) {
        out[0] = row[R];
        out[1] = row[G];
        out[2] = row[B];
    }
}

// A row of a page is unpacked four pixels at a time by one byte shuffle (SSSE3, which every
// x86-64 processor of the last fifteen years has), about four times faster than the
// word-at-a-time loop. Each 16-byte store carries 12 bytes and 4 that the next store
// overwrites, so the shuffles stop two pixels short of the row's end.
#if defined(__x86_64__) || defined(__i386__)
template <int R, int G, int B>
__attribute__((target("ssse3"))) void shuffled_colour_row(
    const std::uint8_t *row, int width, std::uint8_t *out)
{
    const __m128i order = _mm_setr_epi8(
        R, G, B, 4 + R, 4 + G, 4 + B, 8 + R, 8 + G, 8 + B, 12 + R, 12 + G, 12 + B, -1, -1, -1, -1);
    int x = 0;
    for (; x + 6 <= width; x += 4, row += 16, out += 12) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_shuffle_epi8(pixels, order));
    }
    colour_row<R, G, B>(row, width - x, out);
}
#endif

template <int R, int G, int B> ColourRow fastest_colour_row(bool portable)
{
#if defined(__x86_64__) || defined(__i386__)
    if (!portable && __builtin_cpu_supports("ssse3"))
        return shuffled_colour_row<R, G, B>;
#endif
    (void)portable;
    return colour_row<R, G, B>;
}

// out = row - reference bytewise (reference may be null: nothing to subtract); returns how many
// of the results are not zero. `reference` may lie inside `row` (Sub reads three bytes back).
int subtract_row(
    const std::uint8_t *row, const std::uint8_t *reference, std::size_t bytes, std::uint8_t *out)
{
    int nonzero = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time; the lanes of `zeros` count zero results, summed before any lane
    // could pass 255.
    const __m128i none = _mm_setzero_si128();
    while (i + 16 <= bytes) {
        __m128i zeros = none;
        for (int blocks = 0; blocks < 255 && i + 16 <= bytes; ++blocks, i += 16) {
            const __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + i));
            const __m128i d = reference ? _mm_sub_epi8(value,
                                  _mm_loadu_si128(reinterpret_cast<const __m128i *>(reference + i)))
                                        : value;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), d);
            zeros = _mm_sub_epi8(zeros, _mm_cmpeq_epi8(d, none));
        }
        const __m128i sums = _mm_sad_epu8(zeros, none);
        nonzero -= _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
    nonzero += int(i); // every byte so far, less the zeros counted above
#endif
    if constexpr (std::endian::native == std::endian::little) {
        // Per-byte counters in one word, summed while their total still fits in a byte.
        std::uint64_t counters = 0;
        for (int words = 0; i + 8 <= bytes; i += 8) {
            const std::uint64_t d
                = reference ? bytewise_minus(load8(row + i), load8(reference + i)) : load8(row + i);
            counters += nonzero_flags(d);
            std::memcpy(out + i, &d, 8);
            if (++words == 31) {
                nonzero += byte_sum(counters);
                counters = 0;
                words = 0;
            }
        }
        nonzero += byte_sum(counters);
    }
    for (; i < bytes; ++i) {
        out[i] = std::uint8_t(row[i] - (reference ? reference[i] : 0));
        nonzero += out[i] != 0;
    }
    return nonzero;
}

} // namespace

// One row as the PNG holds it: the filter byte, then the colour bytes filtered. `above` is null
// for the first row, which has nothing above and goes in as it is (or Sub-filtered).
void filter_row(const std::uint8_t *row, const std::uint8_t *above, std::size_t bytes,
    std::uint8_t *out, std::uint8_t *sub_scratch)
{
    const int up_nonzero = subtract_row(row, above, bytes, out + 1);
    out[0] = above ? kFilterUp : kFilterNone;
    if (up_nonzero == 0 || bytes <= 3)
        return;
    std::copy(row, row + 3, sub_scratch);
    const int sub_nonzero = (row[0] != 0) + (row[1] != 0) + (row[2] != 0)
        + subtract_row(row + 3, row, bytes - 3, sub_scratch + 3);
    if (sub_nonzero < up_nonzero) {
        out[0] = kFilterSub;
        std::copy(sub_scratch, sub_scratch + bytes, out + 1);
    }
}

namespace {

// Up and Sub of one row straight from its 4-byte pixels and those of the row above, in one pass:
// since the shuffle that unpacks R, G, B only moves bytes, subtracting the pixels first and
// shuffling after gives the same bytes as unpacking both rows and subtracting. The row and its
// Sub form are written, the nonzero bytes of each counted, and the filter chosen as filter_row
// chooses.
#if defined(__x86_64__) || defined(__i386__)
struct RowCounts {
    int x = 0; // the pixels done so far
    int up_nonzero = 0;
    int sub_nonzero = 0;
};

// Four pixels per step from counts.x on. Each 16-byte store carries 12 bytes and 4 that the
// next store overwrites, so the steps stop two pixels short of the row's end and the rest goes
// one pixel at a time.
template <int R, int G, int B>
__attribute__((target("ssse3"))) void filter_pixels_from(const std::uint8_t *source,
    const std::uint8_t *above, int width, std::uint8_t *up_out, std::uint8_t *sub_out,
    RowCounts &counts)
{
    const __m128i order = _mm_setr_epi8(
        R, G, B, 4 + R, 4 + G, 4 + B, 8 + R, 8 + G, 8 + B, 12 + R, 12 + G, 12 + B, -1, -1, -1, -1);
    const __m128i none = _mm_setzero_si128();
    int x = counts.x;
    while (x + 6 <= width) {
        // Lane counters of zero results, summed before any lane could pass 255. Lanes 12 to 15
        // hold the shuffle's four zero bytes and count one per step, taken off below.
        __m128i up_zeros = none;
        __m128i sub_zeros = none;
        int steps = 0;
        for (; steps < 255 && x + 6 <= width; ++steps, x += 4) {
            const __m128i pixels
                = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + 4 * x));
            const __m128i upper = _mm_loadu_si128(reinterpret_cast<const __m128i *>(above + 4 * x));
            const __m128i left = x == 0
                ? _mm_slli_si128(pixels, 4)
                : _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + 4 * x - 4));
            const __m128i up = _mm_shuffle_epi8(_mm_sub_epi8(pixels, upper), order);
            const __m128i sub = _mm_shuffle_epi8(_mm_sub_epi8(pixels, left), order);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(up_out + 3 * x), up);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(sub_out + 3 * x), sub);
            up_zeros = _mm_sub_epi8(up_zeros, _mm_cmpeq_epi8(up, none));
            sub_zeros = _mm_sub_epi8(sub_zeros, _mm_cmpeq_epi8(sub, none));
        }
        const __m128i up_sums = _mm_sad_epu8(up_zeros, none);
        const __m128i sub_sums = _mm_sad_epu8(sub_zeros, none);
        counts.up_nonzero
            += 16 * steps - _mm_cvtsi128_si32(up_sums) - _mm_extract_epi16(up_sums, 4);
        counts.sub_nonzero
            += 16 * steps - _mm_cvtsi128_si32(sub_sums) - _mm_extract_epi16(sub_sums, 4);
    }
    const int channel[3] = { R, G, B };
    for (; x < width; ++x) {
        for (int c = 0; c < 3; ++c) {
            const std::uint8_t value = source[4 * x + channel[c]];
            const std::uint8_t up = std::uint8_t(value - above[4 * x + channel[c]]);
            const std::uint8_t sub
                = std::uint8_t(value - (x > 0 ? source[4 * x - 4 + channel[c]] : 0));
            up_out[3 * x + c] = up;
            sub_out[3 * x + c] = sub;
            counts.up_nonzero += up != 0;
            counts.sub_nonzero += sub != 0;
        }
    }
    counts.x = x;
}

void choose_filter(const RowCounts &counts, int width, std::uint8_t *out, const std::uint8_t *sub)
{
    out[0] = kFilterUp;
    if (counts.up_nonzero != 0 && counts.sub_nonzero < counts.up_nonzero) {
        out[0] = kFilterSub;
        std::memcpy(out + 1, sub, 3 * std::size_t(width));
    }
}

template <int R, int G, int B>
__attribute__((target("ssse3"))) void shuffled_filter_pixel_row(const std::uint8_t *source,
    const std::uint8_t *above, int width, std::uint8_t *out, std::uint8_t *sub_scratch)
{
    RowCounts counts;
    filter_pixels_from<R, G, B>(source, above, width, out + 1, sub_scratch, counts);
    choose_filter(counts, width, out, sub_scratch);
}

// Eight pixels per step: each 128-bit half shuffles its four pixels into its low 12 bytes, and
// a permutation of 32-bit words brings the two halves together, 24 bytes followed by 8 zeros
// that the next store overwrites. About twice as fast as four pixels per step.
template <int R, int G, int B>
__attribute__((target("avx2"))) void wide_filter_pixel_row(const std::uint8_t *source,
    const std::uint8_t *above, int width, std::uint8_t *out, std::uint8_t *sub_scratch)
{
    const __m256i order = _mm256_setr_epi8(R, G, B, 4 + R, 4 + G, 4 + B, 8 + R, 8 + G, 8 + B,
        12 + R, 12 + G, 12 + B, -1, -1, -1, -1, R, G, B, 4 + R, 4 + G, 4 + B, 8 + R, 8 + G, 8 + B,
        12 + R, 12 + G, 12 + B, -1, -1, -1, -1);
    const __m256i together = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    const __m256i none = _mm256_setzero_si256();
    std::uint8_t *up_out = out + 1;
    RowCounts counts;
    // The first pixel has none to its left: the first four go the narrow way.
    filter_pixels_from<R, G, B>(source, above, std::min(width, 4), up_out, sub_scratch, counts);
    int x = counts.x;
    while (x + 11 <= width) {
        // As in filter_pixels_from; here the eight zero bytes of each step are taken off.
        __m256i up_zeros = none;
        __m256i sub_zeros = none;
        int steps = 0;
        for (; steps < 255 && x + 11 <= width; ++steps, x += 8) {
            const __m256i pixels
                = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(source + 4 * x));
            const __m256i upper
                = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(above + 4 * x));
            const __m256i left
                = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(source + 4 * x - 4));
            const __m256i up = _mm256_permutevar8x32_epi32(
                _mm256_shuffle_epi8(_mm256_sub_epi8(pixels, upper), order), together);
            const __m256i sub = _mm256_permutevar8x32_epi32(
                _mm256_shuffle_epi8(_mm256_sub_epi8(pixels, left), order), together);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(up_out + 3 * x), up);
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(sub_scratch + 3 * x), sub);
            up_zeros = _mm256_sub_epi8(up_zeros, _mm256_cmpeq_epi8(up, none));
            sub_zeros = _mm256_sub_epi8(sub_zeros, _mm256_cmpeq_epi8(sub, none));
        }
        // The four 64-bit sums of each, added across the halves and then within.
        const __m256i up_sums = _mm256_sad_epu8(up_zeros, none);
        const __m256i sub_sums = _mm256_sad_epu8(sub_zeros, none);
        const __m128i up_half
            = _mm_add_epi64(_mm256_castsi256_si128(up_sums), _mm256_extracti128_si256(up_sums, 1));
        const __m128i sub_half = _mm_add_epi64(
            _mm256_castsi256_si128(sub_sums), _mm256_extracti128_si256(sub_sums, 1));
        counts.up_nonzero
            += 32 * steps - _mm_cvtsi128_si32(up_half) - _mm_extract_epi16(up_half, 4);
        counts.sub_nonzero
            += 32 * steps - _mm_cvtsi128_si32(sub_half) - _mm_extract_epi16(sub_half, 4);
    }
    counts.x = x;
    filter_pixels_from<R, G, B>(source, above, width, up_out, sub_scratch, counts);
    choose_filter(counts, width, out, sub_scratch);
}
#endif

// The plain form: unpack both rows, then filter_row.
template <int R, int G, int B>
void unpacked_filter_pixel_row(const std::uint8_t *source, const std::uint8_t *above, int width,
    std::uint8_t *out, std::uint8_t *sub_scratch)
{
    // The row above goes where the row's own bytes go at the end, the row into the scratch's
    // second half: no allocation per row.
    const std::size_t bytes = 3 * std::size_t(width);
    std::uint8_t *row = sub_scratch + bytes;
    std::uint8_t *upper = sub_scratch + 2 * bytes;
    colour_row<R, G, B>(source, width, row);
    colour_row<R, G, B>(above, width, upper);
    filter_row(row, upper, bytes, out, sub_scratch);
}

template <int R, int G, int B> FilterPixelRow fastest_filter_pixel_row(bool portable)
{
#if defined(__x86_64__) || defined(__i386__)
    if (!portable && __builtin_cpu_supports("avx2"))
        return wide_filter_pixel_row<R, G, B>;
    if (!portable && __builtin_cpu_supports("ssse3"))
        return shuffled_filter_pixel_row<R, G, B>;
#endif
    (void)portable;
    return unpacked_filter_pixel_row<R, G, B>;
}

// The kernel that `pick` makes for the byte positions of R, G and B in a 4-byte pixel; null
// for R, G, B rows, which need no unpacking.
template <typename Pick> auto for_order(PixelOrder order, Pick pick)
{
    using Kernel = decltype(pick.template operator()<0, 1, 2>());
    switch (order) {
    case PixelOrder::rgba:
        return pick.template operator()<0, 1, 2>();
    case PixelOrder::bgra:
        return pick.template operator()<2, 1, 0>();
    case PixelOrder::argb:
        return pick.template operator()<1, 2, 3>();
    case PixelOrder::rgb:
        break;
    }
    return Kernel(nullptr);
}

} // namespace

ColourRow colour_row_for(PixelOrder order, bool portable)
{
    return for_order(
        order, [portable]<int R, int G, int B>() { return fastest_colour_row<R, G, B>(portable); });
}

FilterPixelRow filter_pixel_row_for(PixelOrder order, bool portable)
{
    return for_order(order,
        [portable]<int R, int G, int B>() { return fastest_filter_pixel_row<R, G, B>(portable); });
}
