#pragma once

// The working form of a logo while it is fitted, shared by the fitting's files: premultiplied
// RGBA planes, the Lanczos passes over them (logo_lanczos.cpp) and the premultiplying and
// reducing passes that make them (logo_premultiply.cpp). Each pass has a plain form and a vector
// form (SSE2, and AVX2 where the processor has it) that give the very same bytes.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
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

namespace logo_planes {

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

// At least `size` bytes, their contents undefined: the smallest block this thread kept that
// holds them, or a new one.
PlaneMemory take_plane_memory(std::size_t size);
void give_back_plane_memory(PlaneMemory memory);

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
std::vector<Taps> lanczos_taps(int in_size, double in_extent, int out_size);

#if defined(LEDGERINE_LOGO_AVX2)
bool has_avx2();
#endif

// One output row of the vertical pass: the rows weighted and summed, rounded and clamped to
// bytes, over `bytes` bytes (a whole number of chunks).
template <bool Vector>
void filter_rows(const std::vector<const std::uint8_t *> &rows,
    const std::vector<std::int16_t> &weights, std::size_t bytes, std::uint8_t *out);

template <bool Vector> Plane resample_vertical(const Plane &in, const std::vector<Taps> &taps);

// Rows become columns (the horizontal pass is the vertical pass between two transpositions).
Plane transposed(const Plane &in);

#if defined(LEDGERINE_LOGO_SSE2)
// The premultiplied picture resampled vertically, in one pass (no reduction).
Plane premultiplied_resampled_vertical_sse2(const QImage &rgba, const std::vector<Taps> &taps);
#endif

// The premultiplied picture, each block of fx x fy pixels averaged into one.
template <bool Vector> Plane premultiplied_reduced(const QImage &rgba, int fx, int fy);

QImage unpremultiplied(const Plane &plane);

} // namespace logo_planes
