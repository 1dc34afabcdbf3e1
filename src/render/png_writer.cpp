#include "render/png_writer.h"
#include "render/png_writer_rows.h"

#include <QImage>
#include <QSysInfo>

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

// The file is put together here rather than by libpng: signature, header, the pixel stream and
// the end chunk. The pixel stream is one zlib stream made by ISA-L's igzip in one pass on the
// calling thread: on a page its level 1 is about fifteen times faster than zlib's, so one core
// does what eight zlib bands did. Measured on the benchmark page (250 KB at level 1): level 2 is
// 0.05% smaller and slower, level 3 larger and ten times slower, and level 0 with a Huffman
// table made from the page's own histogram 13% larger. Smaller work buffers make smaller blocks
// (under 1% gained) at twice the time.
//
// Each row is filtered "Up" (less the row above) or "Sub" (less the pixel to its left),
// whichever leaves fewer non-zero bytes. Most rows of a page repeat the row above, which Up turns
// into zeros; rows of text shrink more with Sub. Measured on the benchmark page the choice saves
// about a thirtieth of the file over Up alone, at little cost since a row that Up clears is never
// filtered twice; Paeth and the average filter saved under one percent more and cost more time,
// and so did choosing by the least sum of absolute differences. The rows are filtered straight
// from the page's 4-byte pixels (png_writer_rows.cpp).

namespace {

// libpng's default limit, which PNG readers (Qt's among them) apply when they open a file: a
// larger picture could be written but not read again.
constexpr int kMaxSide = 1'000'000;
constexpr int kDeflateLevel = 1;
// Rows are filtered into a small scratch buffer that stays in cache until deflate has read it.
constexpr std::size_t kScratchBytes = std::size_t(1) << 17;
constexpr std::size_t kMaxChunkBytes = 0x7fffffff;
constexpr std::uint8_t kFilterUp = 2;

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
        // A raw deflate stream: the zlib header and Adler-32 around it are written here, the
        // checksum of the many rows that repeat the row above without a pass over their zeros.
        stream_->gzip_flag = IGZIP_DEFLATE;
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

    // Starts the output at out[offset]; out must have room already.
    void start(std::vector<std::uint8_t> &out, std::size_t offset)
    {
        written_ = offset;
        stream_->next_out = out.data() + offset;
        stream_->avail_out = std::uint32_t(out.size() - offset);
    }

private:
    std::unique_ptr<isal_zstream> stream_;
    std::vector<std::uint8_t> level_buffer_;
    std::size_t written_ = 0;
};

// The Adler-32 of the filtered rows, the zlib stream's trailer.
class Adler32 {
public:
    void add(const std::uint8_t *bytes, std::size_t length)
    {
        value_ = isal_adler32(value_, bytes, length);
    }
    // One byte and then `zeros` zero bytes: each zero adds the running sum to the second sum
    // again, so the run costs one multiplication instead of a pass.
    void add_byte_then_zeros(std::uint8_t byte, std::size_t zeros)
    {
        constexpr std::uint64_t modulus = 65521;
        const std::uint64_t a = ((value_ & 0xffff) + byte) % modulus;
        const std::uint64_t b = ((value_ >> 16) + a + (zeros % modulus) * a) % modulus;
        value_ = std::uint32_t((b << 16) | a);
    }
    std::uint32_t value() const { return value_; }

private:
    std::uint32_t value_ = 1;
};

// The zlib stream of the filtered rows, or null with the reason set.
const char *deflate_rows(const PixelRows &pixels, bool portable, std::vector<std::uint8_t> &stream)
{
    const ColourRow colour = colour_row_for(pixels.order, portable);
    const FilterPixelRow filter_pixels = filter_pixel_row_for(pixels.order, portable);
    const std::size_t colour_bytes = std::size_t(pixels.width) * 3;
    const std::size_t row_bytes = colour_bytes + 1;
    const int rows_per_step = int(std::max<std::size_t>(1, kScratchBytes / row_bytes));
    std::vector<std::uint8_t> scratch(row_bytes * std::size_t(rows_per_step));
    std::vector<std::uint8_t> sub_scratch(3 * colour_bytes);
    // The first row has none above and is unpacked on its own; the others are filtered
    // straight from the pixels.
    std::vector<std::uint8_t> first_row(colour ? colour_bytes : 0);

    // A page deflates to about a thirtieth; room for that up front saves most regrowing.
    stream.resize(row_bytes * std::size_t(pixels.height) / 24 + 4096);
    // The zlib header ISA-L writes for its fast levels: deflate, 32 KB window, fastest.
    stream[0] = 0x78;
    stream[1] = 0x01;
    Deflater deflater;
    deflater.start(stream, 2);
    Adler32 adler;
    const std::size_t source_bytes = colour ? std::size_t(pixels.width) * 4 : colour_bytes;
    const std::uint8_t *above = nullptr; // the pixels of the row above
    for (int y = 0; y < pixels.height; y += rows_per_step) {
        const int rows = std::min(rows_per_step, pixels.height - y);
        for (int i = 0; i < rows; ++i) {
            const std::uint8_t *source = pixels.data + (y + i) * pixels.stride;
            std::uint8_t *out = scratch.data() + std::size_t(i) * row_bytes;
            // Most rows of a page repeat the one above: Up makes them zeros without unpacking.
            if (above && std::memcmp(source, above, source_bytes) == 0) {
                out[0] = kFilterUp;
                std::memset(out + 1, 0, colour_bytes);
                adler.add_byte_then_zeros(kFilterUp, colour_bytes);
                continue;
            }
            if (!above && colour) {
                colour(source, pixels.width, first_row.data());
                filter_row(first_row.data(), nullptr, colour_bytes, out, sub_scratch.data());
            } else if (above && filter_pixels) {
                filter_pixels(source, above, pixels.width, out, sub_scratch.data());
            } else {
                filter_row(source, above, colour_bytes, out, sub_scratch.data());
            }
            adler.add(out, row_bytes);
            above = source;
        }
        const bool last = y + rows == pixels.height;
        if (!deflater.run(scratch.data(), std::size_t(rows) * row_bytes, last, stream))
            return "the compressor failed";
    }
    std::size_t end = deflater.written();
    stream.resize(end + 4);
    const std::uint32_t checksum = adler.value();
    for (int shift = 24; shift >= 0; shift -= 8)
        stream[end++] = std::uint8_t(checksum >> shift);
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

Result<QByteArray> encode(const PixelRows &pixels, bool portable)
{
    if (pixels.width > kMaxSide || pixels.height > kMaxSide)
        return Failure { QStringLiteral(
            "the picture is wider or taller than the 1000000 pixels that PNG readers accept") };
    std::vector<std::uint8_t> stream;
    if (const char *error = deflate_rows(pixels, portable, stream))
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

Result<QByteArray> encode_png_rgb_with(const PixelRows &pixels, bool portable)
{
    const QString prefix = QStringLiteral("Could not encode the PNG image: ");
    if (!valid(pixels))
        return Failure { QStringLiteral("The page image is empty.") };
    try {
        Result<QByteArray> encoded = encode(pixels, portable);
        if (!encoded)
            return Failure { prefix + encoded.error() };
        return encoded;
    } catch (const std::bad_alloc &) {
        return Failure { prefix + QStringLiteral("out of memory while encoding") };
    }
}

} // namespace

Result<QByteArray> encode_png_rgb(const PixelRows &pixels)
{
    return encode_png_rgb_with(pixels, false);
}

Result<QByteArray> encode_png_rgb_portable(const PixelRows &pixels)
{
    return encode_png_rgb_with(pixels, true);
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
