#include "render/logo_png.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define LEDGERINE_PNG_SSE2 1
#endif

namespace {

struct Chunk {
    const std::uint8_t *type = nullptr;
    const std::uint8_t *data = nullptr;
    std::uint32_t length = 0;
};

bool is_type(const Chunk &chunk, const char *type)
{
    return std::memcmp(chunk.type, type, 4) == 0;
}

// Chunks that change nothing in the pixels nor in what Qt's reader attaches to them besides text
// and time, which the page never uses. Any other chunk (transparency, gamma, colour profiles,
// palettes, ones of no known meaning) leaves the file to Qt's reader.
bool is_plain_metadata(const Chunk &chunk)
{
    return is_type(chunk, "tEXt") || is_type(chunk, "zTXt") || is_type(chunk, "iTXt")
        || is_type(chunk, "tIME") || is_type(chunk, "pHYs");
}

#if defined(LEDGERINE_PNG_SSE2)
std::uint32_t load4(const std::uint8_t *p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A pixel of 4 bytes as four 16-bit lanes.
__m128i pixel16(const std::uint8_t *p)
{
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(load4(p))), _mm_setzero_si128());
}

void store16(__m128i lanes, std::uint8_t *p)
{
    const auto v = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes)));
    std::memcpy(p, &v, 4);
}

// unfilter_row for 4 bytes a pixel below the first row, where a pixel's bytes depend only on the
// pixel left of it: one pixel at a time in 16-bit lanes, with the very sums of the plain loops
// (taken modulo 256).
bool unfilter_rgba_row(int filter, const std::uint8_t *in, const std::uint8_t *up,
    std::uint8_t *out, std::size_t bytes)
{
    const __m128i low_byte = _mm_set1_epi16(0xff);
    __m128i a = _mm_setzero_si128(); // the unfiltered pixel to the left
    switch (filter) {
    case 1: {
        // Bytes added modulo 256 as they are: one addition a pixel.
        __m128i left = _mm_setzero_si128();
        for (std::size_t i = 0; i < bytes; i += 4) {
            left = _mm_add_epi8(left, _mm_cvtsi32_si128(static_cast<int>(load4(in + i))));
            const auto v = static_cast<std::uint32_t>(_mm_cvtsi128_si32(left));
            std::memcpy(out + i, &v, 4);
        }
        return true;
    }
    case 3:
        for (std::size_t i = 0; i < bytes; i += 4) {
            const __m128i average = _mm_srli_epi16(_mm_add_epi16(a, pixel16(up + i)), 1);
            a = _mm_and_si128(_mm_add_epi16(average, pixel16(in + i)), low_byte);
            store16(a, out + i);
        }
        return true;
    case 4: {
        __m128i c = _mm_setzero_si128(); // the pixel above the left one
        const __m128i zero = _mm_setzero_si128();
        const auto absolute = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
        for (std::size_t i = 0; i < bytes; i += 4) {
            const __m128i b = pixel16(up + i);
            // p = a + b - c: |p - a| = |b - c|, |p - b| = |a - c|, |p - c| = |a + b - 2c|.
            const __m128i pa = absolute(_mm_sub_epi16(b, c));
            const __m128i pb = absolute(_mm_sub_epi16(a, c));
            const __m128i pc = absolute(_mm_add_epi16(_mm_sub_epi16(b, c), _mm_sub_epi16(a, c)));
            const __m128i smallest = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
            const __m128i take_a = _mm_cmpeq_epi16(pa, smallest);
            const __m128i take_b = _mm_andnot_si128(take_a, _mm_cmpeq_epi16(pb, smallest));
            const __m128i take_c
                = _mm_andnot_si128(_mm_or_si128(take_a, take_b), _mm_set1_epi16(-1));
            const __m128i predictor
                = _mm_or_si128(_mm_or_si128(_mm_and_si128(take_a, a), _mm_and_si128(take_b, b)),
                    _mm_and_si128(take_c, c));
            a = _mm_and_si128(_mm_add_epi16(predictor, pixel16(in + i)), low_byte);
            c = b;
            store16(a, out + i);
        }
        return true;
    }
    default:
        return false;
    }
}
#endif

// The PNG filters undone on one row (`bpp` bytes a pixel), the row above being `up` (null for the
// first row).
void unfilter_row(int filter, const std::uint8_t *in, const std::uint8_t *up, std::uint8_t *out,
    std::size_t bytes, std::size_t bpp)
{
#if defined(LEDGERINE_PNG_SSE2)
    if (bpp == 4 && up && unfilter_rgba_row(filter, in, up, out, bytes))
        return;
#endif
    if (filter == 2 && up) {
        std::size_t i = 0;
#if defined(LEDGERINE_PNG_SSE2)
        for (; i + 16 <= bytes; i += 16) {
            const __m128i sum
                = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i)),
                    _mm_loadu_si128(reinterpret_cast<const __m128i *>(up + i)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), sum);
        }
#endif
        for (; i < bytes; ++i)
            out[i] = static_cast<std::uint8_t>(in[i] + up[i]);
        return;
    }
    switch (filter) {
    case 0:
        std::memcpy(out, in, bytes);
        break;
    case 1:
        for (std::size_t i = 0; i < bytes; ++i)
            out[i] = static_cast<std::uint8_t>(in[i] + (i >= bpp ? out[i - bpp] : 0));
        break;
    case 2:
        for (std::size_t i = 0; i < bytes; ++i)
            out[i] = static_cast<std::uint8_t>(in[i] + (up ? up[i] : 0));
        break;
    case 3:
        for (std::size_t i = 0; i < bytes; ++i) {
            const int left = i >= bpp ? out[i - bpp] : 0;
            out[i] = static_cast<std::uint8_t>(in[i] + ((left + (up ? up[i] : 0)) >> 1));
        }
        break;
    default: // 4, Paeth
        for (std::size_t i = 0; i < bytes; ++i) {
            const int a = i >= bpp ? out[i - bpp] : 0;
            const int b = up ? up[i] : 0;
            const int c = up && i >= bpp ? up[i - bpp] : 0;
            const int p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            const int predictor = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
            out[i] = static_cast<std::uint8_t>(in[i] + predictor);
        }
        break;
    }
}

} // namespace

QImage new_rgba_picture(int width, int height)
{
    return QImage(width, height, QImage::Format_RGBA8888);
}

std::optional<QImage> read_plain_png(
    const QByteArray &bytes, qint64 max_pixels, PictureMaker make_picture)
{
    const auto *file = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    const auto size = static_cast<std::size_t>(bytes.size());
    if (size < 8 || std::memcmp(file, "\x89PNG\r\n\x1a\n", 8) != 0)
        return std::nullopt;
    std::size_t pos = 8;
    // Every chunk whole, its CRC right, up to IEND.
    auto next_chunk = [&](Chunk &chunk) {
        if (size - pos < 12)
            return false;
        chunk.length = qFromBigEndian<std::uint32_t>(file + pos);
        if (chunk.length > size - pos - 12)
            return false;
        chunk.type = file + pos + 4;
        chunk.data = file + pos + 8;
        const std::uint32_t crc = qFromBigEndian<std::uint32_t>(chunk.data + chunk.length);
        if (crc32_gzip_refl(0, chunk.type, chunk.length + 4) != crc)
            return false;
        pos += 12 + static_cast<std::size_t>(chunk.length);
        return true;
    };
    Chunk chunk;
    if (!next_chunk(chunk) || !is_type(chunk, "IHDR") || chunk.length != 13)
        return std::nullopt;
    const std::uint32_t width = qFromBigEndian<std::uint32_t>(chunk.data);
    const std::uint32_t height = qFromBigEndian<std::uint32_t>(chunk.data + 4);
    const int depth = chunk.data[8], colour = chunk.data[9];
    // libpng refuses sides above a million and Qt pictures above its allocation limit (in MiB):
    // those files are left to them. The sides come first, as two sides near 2^32 would overflow
    // the pixel count.
    if (width == 0 || height == 0 || width > 1000000 || height > 1000000)
        return std::nullopt;
    const qint64 qt_limit = static_cast<qint64>(QImageReader::allocationLimit()) * 1024 * 1024;
    const qint64 pixels = static_cast<qint64>(width) * height;
    if (pixels > max_pixels || (qt_limit > 0 && pixels * 4 > qt_limit) || depth != 8
        || (colour != 2 && colour != 6) || chunk.data[10] != 0 || chunk.data[11] != 0
        || chunk.data[12] != 0)
        return std::nullopt;

    // The pixel stream: one IDAT chunk is read where it is, several are joined.
    const std::uint8_t *stream = nullptr;
    std::size_t stream_size = 0;
    QByteArray joined;
    bool seen_data = false, data_ended = false;
    std::optional<int> dots_x, dots_y;
    for (;;) {
        if (!next_chunk(chunk))
            return std::nullopt;
        if (is_type(chunk, "IEND"))
            break;
        if (is_type(chunk, "IDAT")) {
            if (data_ended)
                return std::nullopt;
            if (!seen_data) {
                stream = chunk.data;
                stream_size = chunk.length;
            } else {
                if (joined.isEmpty())
                    joined = QByteArray(reinterpret_cast<const char *>(stream),
                        static_cast<qsizetype>(stream_size));
                joined.append(reinterpret_cast<const char *>(chunk.data),
                    static_cast<qsizetype>(chunk.length));
            }
            seen_data = true;
            continue;
        }
        data_ended = seen_data;
        if (!is_plain_metadata(chunk))
            return std::nullopt;
        // Qt's reader keeps a resolution given per metre.
        if (is_type(chunk, "pHYs") && chunk.length == 9 && chunk.data[8] == 1) {
            dots_x = static_cast<int>(qFromBigEndian<std::uint32_t>(chunk.data));
            dots_y = static_cast<int>(qFromBigEndian<std::uint32_t>(chunk.data + 4));
        }
    }
    if (!seen_data)
        return std::nullopt;
    if (!joined.isEmpty()) {
        stream = reinterpret_cast<const std::uint8_t *>(joined.constData());
        stream_size = static_cast<std::size_t>(joined.size());
    }

    const std::size_t bpp = colour == 6 ? 4 : 3;
    const std::size_t row_bytes = static_cast<std::size_t>(width) * bpp;
    const std::size_t raw_size = (row_bytes + 1) * height;
    if (stream_size > UINT_MAX || raw_size > UINT_MAX)
        return std::nullopt;
    QImage image = make_picture(static_cast<int>(width), static_cast<int>(height));
    if (image.isNull() || image.format() != QImage::Format_RGBA8888
        || image.bytesPerLine() != static_cast<qsizetype>(width) * 4)
        return std::nullopt;
    // The stream is inflated a band of rows at a time into one small buffer, which stays in the
    // cache, and each row is unfiltered from there into the picture: the whole filtered stream
    // never needs memory of its own (ISA-L keeps the history that later bytes refer to). The
    // stream must give exactly raw_size bytes, end in its final block with a right Adler-32, and
    // end where the data does; a short, long or damaged stream is left to Qt's reader.
    const std::size_t band_rows = std::max<std::size_t>(1, (64 * 1024) / (row_bytes + 1));
    const std::size_t band_bytes = band_rows * (row_bytes + 1);
    const std::unique_ptr<std::uint8_t[]> band(new (std::nothrow) std::uint8_t[band_bytes]);
    std::unique_ptr<std::uint8_t[]> rgb_rows; // the unfiltered RGB rows, current and above
    if (colour == 2)
        rgb_rows.reset(new (std::nothrow) std::uint8_t[2 * row_bytes]);
    if (!band || (colour == 2 && !rgb_rows))
        return std::nullopt;
    const auto inflater = std::make_unique<inflate_state>();
    isal_inflate_init(inflater.get());
    inflater->crc_flag = ISAL_ZLIB;
    inflater->next_in = const_cast<std::uint8_t *>(stream);
    inflater->avail_in = static_cast<std::uint32_t>(stream_size);
    for (std::size_t first = 0; first < height; first += band_rows) {
        const std::size_t rows = std::min<std::size_t>(band_rows, height - first);
        const std::size_t wanted = rows * (row_bytes + 1);
        inflater->next_out = band.get();
        inflater->avail_out = static_cast<std::uint32_t>(wanted);
        if (isal_inflate(inflater.get()) != ISAL_DECOMP_OK || inflater->avail_out != 0)
            return std::nullopt;
        for (std::size_t r = 0; r < rows; ++r) {
            const std::size_t y = first + r;
            const std::uint8_t *in = band.get() + r * (row_bytes + 1);
            if (in[0] > 4)
                return std::nullopt;
            std::uint8_t *out = image.scanLine(static_cast<int>(y));
            if (colour == 6) {
                const std::uint8_t *up = y ? image.constScanLine(static_cast<int>(y - 1)) : nullptr;
                unfilter_row(in[0], in + 1, up, out, row_bytes, bpp);
                continue;
            }
            std::uint8_t *row = rgb_rows.get() + (y % 2) * row_bytes;
            const std::uint8_t *up = y ? rgb_rows.get() + ((y + 1) % 2) * row_bytes : nullptr;
            unfilter_row(in[0], in + 1, up, row, row_bytes, bpp);
            for (std::size_t x = 0; x < width; ++x) {
                std::memcpy(out + 4 * x, row + 3 * x, 3);
                out[4 * x + 3] = 255;
            }
        }
    }
    if (inflater->block_state != ISAL_BLOCK_FINISH || inflater->total_out != raw_size
        || inflater->avail_in != 0)
        return std::nullopt;
    if (dots_x && dots_y) {
        image.setDotsPerMeterX(*dots_x);
        image.setDotsPerMeterY(*dots_y);
    }
    return image;
}
