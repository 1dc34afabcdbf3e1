#include "render/png_writer.h"

#include <QImage>
#include <QSysInfo>

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// The file is put together here rather than by libpng: signature, header, the pixel stream and
// the end chunk. The pixel stream is one zlib stream made by ISA-L's igzip in one pass on the
// calling thread: on a page its level 1 is about fifteen times faster than zlib's, so one core
// does what eight zlib bands did. Levels 2 and 3 give no smaller page and level 3 is far slower.
//
// Each row is filtered "Up" (less the row above) or "Sub" (less the pixel to its left),
// whichever leaves fewer non-zero bytes. Most rows of a page repeat the row above, which Up turns
// into zeros; rows of text shrink more with Sub. Measured on the benchmark page the choice saves
// about a thirtieth of the file over Up alone, at little cost since a row that Up clears is never
// filtered twice; Paeth and the average filter saved under one percent more and cost more time.

namespace {

// libpng's default limit, which PNG readers (Qt's among them) apply when they open a file: a
// larger picture could be written but not read again.
constexpr int kMaxSide = 1'000'000;
constexpr int kDeflateLevel = 1;
// Rows are filtered into a small scratch buffer that stays in cache until deflate has read it.
constexpr std::size_t kScratchBytes = std::size_t(1) << 17;
constexpr std::size_t kMaxChunkBytes = 0x7fffffff;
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

using ColourRow = void (*)(const std::uint8_t *row, int width, std::uint8_t *out);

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

template <int R, int G, int B> ColourRow fastest_colour_row()
{
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("ssse3"))
        return shuffled_colour_row<R, G, B>;
#endif
    return colour_row<R, G, B>;
}

ColourRow colour_row_for(PixelOrder order)
{
    switch (order) {
    case PixelOrder::rgba:
        return fastest_colour_row<0, 1, 2>();
    case PixelOrder::bgra:
        return fastest_colour_row<2, 1, 0>();
    case PixelOrder::argb:
        return fastest_colour_row<1, 2, 3>();
    case PixelOrder::rgb:
        break;
    }
    return nullptr; // the rows are R, G, B already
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

bool valid(const PixelRows &pixels)
{
    const int channels = pixels.order == PixelOrder::rgb ? 3 : 4;
    return pixels.data && pixels.width > 0 && pixels.height > 0
        && pixels.stride >= static_cast<std::ptrdiff_t>(pixels.width) * channels;
}

// ISA-L's stream with its level 1 work memory, made for one zlib stream (header, deflate,
// Adler-32 of the input).
class Deflater {
public:
    Deflater()
        : stream_(std::make_unique<isal_zstream>())
        , level_buffer_(ISAL_DEF_LVL1_DEFAULT)
    {
        isal_deflate_init(stream_.get());
        stream_->level = kDeflateLevel;
        stream_->level_buf = level_buffer_.data();
        stream_->level_buf_size = std::uint32_t(level_buffer_.size());
        stream_->gzip_flag = IGZIP_ZLIB;
    }

    // Deflates the input into out from `written()` on, growing it as needed. With `last` the
    // stream is ended as well.
    bool run(
        const std::uint8_t *input, std::size_t length, bool last, std::vector<std::uint8_t> &out)
    {
        stream_->next_in = const_cast<std::uint8_t *>(input);
        stream_->avail_in = std::uint32_t(length);
        stream_->end_of_stream = last ? 1 : 0;
        for (;;) {
            if (stream_->avail_out == 0) {
                const std::size_t done = written_;
                out.resize(std::max<std::size_t>(2 * out.size(), std::size_t(1) << 16));
                stream_->next_out = out.data() + done;
                stream_->avail_out
                    = std::uint32_t(std::min<std::size_t>(out.size() - done, 0xffffffffu));
            }
            const std::uint8_t *before = stream_->next_out;
            if (isal_deflate(stream_.get()) != COMP_OK)
                return false;
            written_ += std::size_t(stream_->next_out - before);
            const bool taken = stream_->avail_in == 0;
            if (last ? stream_->internal_state.state == ZSTATE_END : taken)
                return true;
        }
    }

    std::size_t written() const { return written_; }

    // Starts the output at out[0]; out must have room already (or be empty).
    void start(std::vector<std::uint8_t> &out)
    {
        stream_->next_out = out.data();
        stream_->avail_out = std::uint32_t(out.size());
    }

private:
    std::unique_ptr<isal_zstream> stream_;
    std::vector<std::uint8_t> level_buffer_;
    std::size_t written_ = 0;
};

// The zlib stream of the filtered rows, or null with the reason set.
const char *deflate_rows(const PixelRows &pixels, std::vector<std::uint8_t> &stream)
{
    const ColourRow colour = colour_row_for(pixels.order);
    const std::size_t colour_bytes = std::size_t(pixels.width) * 3;
    const std::size_t row_bytes = colour_bytes + 1;
    const int rows_per_step = int(std::max<std::size_t>(1, kScratchBytes / row_bytes));
    std::vector<std::uint8_t> scratch(row_bytes * std::size_t(rows_per_step));
    std::vector<std::uint8_t> sub_scratch(colour_bytes);
    // Two colour rows, this one and the one above, when the pixels need unpacking first.
    std::vector<std::uint8_t> unpacked(colour ? 2 * colour_bytes : 0);

    // A page deflates to about a thirtieth; room for that up front saves most regrowing.
    stream.resize(row_bytes * std::size_t(pixels.height) / 24 + 4096);
    Deflater deflater;
    deflater.start(stream);
    const std::size_t source_bytes = colour ? std::size_t(pixels.width) * 4 : colour_bytes;
    const std::uint8_t *above = nullptr; // the colour bytes of the row above
    const std::uint8_t *above_source = nullptr;
    std::uint8_t *spare = unpacked.data(); // where the next row's colour bytes go
    for (int y = 0; y < pixels.height; y += rows_per_step) {
        const int rows = std::min(rows_per_step, pixels.height - y);
        for (int i = 0; i < rows; ++i) {
            const std::uint8_t *source = pixels.data + (y + i) * pixels.stride;
            std::uint8_t *out = scratch.data() + std::size_t(i) * row_bytes;
            // Most rows of a page repeat the one above: Up makes them zeros without unpacking.
            if (above_source && std::memcmp(source, above_source, source_bytes) == 0) {
                out[0] = kFilterUp;
                std::memset(out + 1, 0, colour_bytes);
                continue;
            }
            const std::uint8_t *row = source;
            if (colour) {
                colour(source, pixels.width, spare);
                row = spare;
                spare = spare == unpacked.data() ? spare + colour_bytes : unpacked.data();
            }
            filter_row(row, above, colour_bytes, out, sub_scratch.data());
            above = row;
            above_source = source;
        }
        const bool last = y + rows == pixels.height;
        if (!deflater.run(scratch.data(), std::size_t(rows) * row_bytes, last, stream))
            return "the compressor failed";
    }
    stream.resize(deflater.written());
    return nullptr;
}

void append_u32(QByteArray &out, std::uint32_t value)
{
    const char bytes[4] = { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
    out.append(bytes, 4);
}

void append_chunk(
    QByteArray &out, const char (&type)[5], const std::uint8_t *data, std::size_t length)
{
    append_u32(out, std::uint32_t(length));
    out.append(type, 4);
    std::uint32_t crc = crc32_gzip_refl(0, reinterpret_cast<const unsigned char *>(type), 4);
    if (length > 0) {
        out.append(reinterpret_cast<const char *>(data), qsizetype(length));
        crc = crc32_gzip_refl(crc, data, length);
    }
    append_u32(out, crc);
}

Result<QByteArray> encode(const PixelRows &pixels)
{
    if (pixels.width > kMaxSide || pixels.height > kMaxSide)
        return Failure { QStringLiteral(
            "the picture is wider or taller than the 1000000 pixels that PNG readers accept") };
    std::vector<std::uint8_t> stream;
    if (const char *error = deflate_rows(pixels, stream))
        return Failure { QString::fromLatin1(error) };

    QByteArray file;
    const std::size_t idat_chunks = (stream.size() + kMaxChunkBytes - 1) / kMaxChunkBytes;
    file.reserve(qsizetype(8 + 25 + 12 * idat_chunks + stream.size() + 12));
    file.append("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    append_u32(header, std::uint32_t(pixels.width));
    append_u32(header, std::uint32_t(pixels.height));
    // 8 bits per sample, colour type 2 (RGB), deflate, adaptive filtering, not interlaced.
    header.append("\x08\x02\x00\x00\x00", 5);
    append_chunk(file, "IHDR", reinterpret_cast<const std::uint8_t *>(header.constData()),
        std::size_t(header.size()));
    for (std::size_t offset = 0; offset < stream.size(); offset += kMaxChunkBytes)
        append_chunk(
            file, "IDAT", stream.data() + offset, std::min(kMaxChunkBytes, stream.size() - offset));
    append_chunk(file, "IEND", nullptr, 0);
    return file;
}

} // namespace

Result<QByteArray> encode_png_rgb(const PixelRows &pixels)
{
    const QString prefix = QStringLiteral("Could not encode the PNG image: ");
    if (!valid(pixels))
        return Failure { QStringLiteral("The page image is empty.") };
    try {
        Result<QByteArray> encoded = encode(pixels);
        if (!encoded)
            return Failure { prefix + encoded.error() };
        return encoded;
    } catch (const std::bad_alloc &) {
        return Failure { prefix + QStringLiteral("out of memory while encoding") };
    }
}

Result<QByteArray> encode_png_rgb(const QImage &image)
{
    const bool little_endian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const auto view = [](const QImage &img, PixelOrder order) {
        return PixelRows { img.constBits(), img.width(), img.height(),
            static_cast<std::ptrdiff_t>(img.bytesPerLine()), order };
    };
    switch (image.format()) {
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888:
        return encode_png_rgb(view(image, PixelOrder::rgba));
    case QImage::Format_RGB888:
        return encode_png_rgb(view(image, PixelOrder::rgb));
    case QImage::Format_ARGB32:
    case QImage::Format_RGB32:
        return encode_png_rgb(view(image, little_endian ? PixelOrder::bgra : PixelOrder::argb));
    default:
        if (image.isNull())
            return Failure { QStringLiteral("The page image is empty.") };
        return encode_png_rgb(view(image.convertToFormat(QImage::Format_RGB888), PixelOrder::rgb));
    }
}
