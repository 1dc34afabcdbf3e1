#include "render/canvas_rows.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define LEDGERINE_CANVAS_SSE2 1
#endif

namespace canvas_rows {

namespace {

// Rounded value / 255 for 0 <= value <= 255 * 255: exact, as every mix on the page rounds.
inline int div255(int value)
{
    value += 128;
    return (value + (value >> 8)) >> 8;
}

inline std::uint8_t mix(int page, int source, int weight)
{
    return static_cast<std::uint8_t>(div255(page * (255 - weight) + source * weight));
}

void blend_one(std::uint8_t *p, const std::uint8_t *colour, int weight)
{
    if (weight == 0)
        return;
    for (int c = 0; c < 4; ++c)
        p[c] = mix(p[c], colour[c], weight);
}

#if defined(LEDGERINE_CANVAS_SSE2)
// The mix of four pixels: 16 page bytes, the four sources' 16 bytes, and their weights
// repeated for each channel (bytes w0 w0 w0 w0 w1 ...). Every sum stays below 2^16, so 16-bit
// lanes compute the plain form's integers exactly.
inline __m128i mix4(__m128i page, __m128i source, __m128i weights)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i half = _mm_set1_epi16(128);
    const auto mix_half = [&](__m128i p, __m128i s, __m128i w) {
        __m128i v
            = _mm_add_epi16(_mm_mullo_epi16(p, _mm_sub_epi16(full, w)), _mm_mullo_epi16(s, w));
        v = _mm_add_epi16(v, half);
        return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
    };
    const __m128i low = mix_half(_mm_unpacklo_epi8(page, zero), _mm_unpacklo_epi8(source, zero),
        _mm_unpacklo_epi8(weights, zero));
    const __m128i high = mix_half(_mm_unpackhi_epi8(page, zero), _mm_unpackhi_epi8(source, zero),
        _mm_unpackhi_epi8(weights, zero));
    return _mm_packus_epi16(low, high);
}

// Four weight bytes, each repeated for the four channels of its pixel.
inline __m128i spread_weights(__m128i four)
{
    const __m128i pairs = _mm_unpacklo_epi8(four, four);
    return _mm_unpacklo_epi16(pairs, pairs);
}

inline __m128i load4(const std::uint8_t *bytes)
{
    std::int32_t word;
    std::memcpy(&word, bytes, 4);
    return _mm_cvtsi32_si128(word);
}
#endif

} // namespace

void fill(
    std::uint8_t *pixels, int count, std::uint8_t r, std::uint8_t g, std::uint8_t b, bool portable)
{
    const std::uint8_t colour[4] = { r, g, b, 255 };
    std::uint32_t word;
    std::memcpy(&word, colour, 4);
    int x = 0;
#if defined(LEDGERINE_CANVAS_SSE2)
    if (!portable) {
        const __m128i four = _mm_set1_epi32(static_cast<int>(word));
        for (; x + 4 <= count; x += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(pixels + 4 * x), four);
    }
#else
    (void)portable;
#endif
    for (; x < count; ++x)
        std::memcpy(pixels + 4 * x, &word, 4);
}

void blend_colour(std::uint8_t *pixels, const std::uint8_t *weights, int count, std::uint8_t r,
    std::uint8_t g, std::uint8_t b, bool portable)
{
    const std::uint8_t colour[4] = { r, g, b, 255 };
    int x = 0;
#if defined(LEDGERINE_CANVAS_SSE2)
    if (!portable) {
        std::uint32_t word;
        std::memcpy(&word, colour, 4);
        const __m128i source = _mm_set1_epi32(static_cast<int>(word));
        for (; x + 4 <= count; x += 4) {
            std::uint32_t four;
            std::memcpy(&four, weights + x, 4);
            if (four == 0)
                continue; // most of a glyph's box is left as it is
            auto *at = reinterpret_cast<__m128i *>(pixels + 4 * x);
            _mm_storeu_si128(
                at, mix4(_mm_loadu_si128(at), source, spread_weights(load4(weights + x))));
        }
    }
#else
    (void)portable;
#endif
    for (; x < count; ++x)
        blend_one(pixels + 4 * x, colour, weights[x]);
}

void blend_pixels(std::uint8_t *pixels, const std::uint8_t *source, int count, bool portable)
{
    int x = 0;
#if defined(LEDGERINE_CANVAS_SSE2)
    if (!portable) {
        const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
        for (; x + 4 <= count; x += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + 4 * x));
            // The four alphas, one in each 32-bit lane, then packed into the low four bytes.
            const __m128i alphas = _mm_srli_epi32(s, 24);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alphas, _mm_setzero_si128())) == 0xffff)
                continue; // the transparent margins of a logo
            const __m128i packed
                = _mm_packus_epi16(_mm_packs_epi32(alphas, alphas), _mm_setzero_si128());
            auto *at = reinterpret_cast<__m128i *>(pixels + 4 * x);
            _mm_storeu_si128(
                at, mix4(_mm_loadu_si128(at), _mm_or_si128(s, opaque), spread_weights(packed)));
        }
    }
#else
    (void)portable;
#endif
    for (; x < count; ++x) {
        const std::uint8_t *s = source + 4 * x;
        const std::uint8_t colour[4] = { s[0], s[1], s[2], 255 };
        blend_one(pixels + 4 * x, colour, s[3]);
    }
}

} // namespace canvas_rows
