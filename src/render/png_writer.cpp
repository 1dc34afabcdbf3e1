#include "render/png_writer.h"

#include <QImage>
#include <QSaveFile>
#include <QSysInfo>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>
#include <exception>
#include <new>
#include <thread>
#include <vector>

// The file is put together here rather than by libpng: signature, header, the pixel stream and
// the end chunk. The pixel stream is one zlib stream of "Up"-filtered rows, deflated in bands of
// rows on several threads at once. Each band is a raw deflate stream of its own; all but the last
// end on a sync flush (a byte-aligned block boundary that does not end the stream), so the bands
// laid end to end are one deflate stream that any reader inflates in one go.
//
// zlib does the deflating: on a page, which is mostly rows equal to the row above, its level 1
// skips through the long matches much faster than libdeflate's compressor, which hashes every
// position it passes. libdeflate's checksums are the fast ones, so they make the Adler-32 of the
// rows and the CRCs of the chunks.

namespace {

// libpng's default limit, which PNG readers (Qt's among them) apply when they open a file: a
// larger picture could be written but not read again.
constexpr int kMaxSide = 1'000'000;
constexpr int kDeflateLevel = 1;
// Hash tables one step smaller than zlib's default stay in cache better: about a tenth faster on a
// page, and no larger.
constexpr int kMemLevel = 7;
// About a megabyte of filtered rows per band: a page gives eight bands, a small picture one.
// The bands do not depend on the machine's core count, so the same pixels always give the same
// file.
constexpr std::size_t kBandBytes = std::size_t(1) << 20;
constexpr std::size_t kMaxBands = 8;
// Rows are filtered into a small scratch buffer that stays in cache until deflate has read it.
constexpr std::size_t kScratchBytes = std::size_t(1) << 17;
constexpr std::size_t kMaxChunkBytes = 0x7fffffff;
constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kFilterUp = 2;

using RowFilter
    = void (*)(const std::uint8_t *row, const std::uint8_t *above, int width, std::uint8_t *out);

// Bytewise a - b of eight bytes at once: no borrow crosses from one byte into the next.
std::uint64_t bytewise_minus(std::uint64_t a, std::uint64_t b)
{
    constexpr std::uint64_t high = 0x8080808080808080u;
    return ((a | high) - (b & ~high)) ^ ((a ^ ~b) & high);
}

// The colour bytes of one 4-byte pixel read as a little-endian word, as R | G << 8 | B << 16.
template <int R, int G, int B> std::uint32_t colour_bytes(std::uint32_t pixel)
{
    return ((pixel >> (8 * R)) & 0xffu) | (((pixel >> (8 * G)) & 0xffu) << 8)
        | (((pixel >> (8 * B)) & 0xffu) << 16);
}

// R, G, B of each 4-byte pixel, less the same bytes of the pixel above when Up. On a
// little-endian machine two pixels go at a time through one 64-bit word, which halves the time of
// this pass, about a fifth of the encoding. Each 8-byte store carries the 6 bytes of two pixels
// and 2 bytes that the next pixel overwrites, so the words stop short of the row's last pixel.
template <int R, int G, int B, bool Up>
void colour_row(const std::uint8_t *row, const std::uint8_t *above, int width, std::uint8_t *out)
{
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 3 <= width; x += 2, row += 8, above += 8, out += 6) {
            std::uint64_t pixels;
            std::memcpy(&pixels, row, 8);
            if constexpr (Up) {
                std::uint64_t up;
                std::memcpy(&up, above, 8);
                pixels = bytewise_minus(pixels, up);
            }
            const std::uint64_t packed = colour_bytes<R, G, B>(std::uint32_t(pixels))
                | std::uint64_t(colour_bytes<R, G, B>(std::uint32_t(pixels >> 32))) << 24;
            std::memcpy(out, &packed, 8);
        }
    }
    for (; x < width; ++x, row += 4, above += 4, out += 3) {
        out[0] = std::uint8_t(row[R] - (Up ? above[R] : 0));
        out[1] = std::uint8_t(row[G] - (Up ? above[G] : 0));
        out[2] = std::uint8_t(row[B] - (Up ? above[B] : 0));
    }
}

// Each row as the PNG holds it: the filter type, then the row's colour bytes less those of the
// row above ("Up"). The first row has nothing above and goes in as it is. A page repeats most
// rows exactly, which this filter turns into runs of zeros.
template <int R, int G, int B>
void filter_row(const std::uint8_t *row, const std::uint8_t *above, int width, std::uint8_t *out)
{
    *out++ = above ? kFilterUp : kFilterNone;
    if (above)
        colour_row<R, G, B, true>(row, above, width, out);
    else
        colour_row<R, G, B, false>(row, row, width, out);
}

// Rows that are R, G, B already: the same subtraction, eight bytes at a time.
void filter_rgb_row(
    const std::uint8_t *row, const std::uint8_t *above, int width, std::uint8_t *out)
{
    *out++ = above ? kFilterUp : kFilterNone;
    const std::size_t bytes = std::size_t(width) * 3;
    if (!above) {
        std::copy(row, row + bytes, out);
        return;
    }
    std::size_t i = 0;
    for (; std::endian::native == std::endian::little && i + 8 <= bytes; i += 8) {
        std::uint64_t a, b;
        std::memcpy(&a, row + i, 8);
        std::memcpy(&b, above + i, 8);
        const std::uint64_t d = bytewise_minus(a, b);
        std::memcpy(out + i, &d, 8);
    }
    for (; i < bytes; ++i)
        out[i] = std::uint8_t(row[i] - above[i]);
}

RowFilter row_filter_for(PixelOrder order)
{
    switch (order) {
    case PixelOrder::rgba:
        return filter_row<0, 1, 2>;
    case PixelOrder::bgra:
        return filter_row<2, 1, 0>;
    case PixelOrder::argb:
        return filter_row<1, 2, 3>;
    case PixelOrder::rgb:
        break;
    }
    return filter_rgb_row;
}

bool valid(const PixelRows &pixels)
{
    const int channels = pixels.order == PixelOrder::rgb ? 3 : 4;
    return pixels.data && pixels.width > 0 && pixels.height > 0
        && pixels.stride >= static_cast<std::ptrdiff_t>(pixels.width) * channels;
}

// One band of rows and, once deflated, its part of the stream.
struct Band {
    int first_row = 0;
    int end_row = 0;
    std::size_t filtered_bytes = 0;
    std::uint32_t adler = 1;
    std::vector<std::uint8_t> deflated;
    const char *error = nullptr;
};

class Deflater {
public:
    Deflater()
    {
        ready_ = deflateInit2(
                     &stream_, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, kMemLevel, Z_DEFAULT_STRATEGY)
            == Z_OK;
    }
    ~Deflater()
    {
        if (ready_)
            deflateEnd(&stream_);
    }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    bool ready() const { return ready_; }

    // Deflates the input (none for a bare flush) into out, growing it as needed. Returns after
    // deflate has taken all the input and, for a flush, written everything out.
    bool run(
        const std::uint8_t *input, std::size_t length, int flush, std::vector<std::uint8_t> &out)
    {
        stream_.next_in = const_cast<Bytef *>(input);
        stream_.avail_in = static_cast<uInt>(length);
        for (;;) {
            if (stream_.avail_out == 0) {
                const std::size_t done = written(out);
                out.resize(std::max<std::size_t>(2 * out.size(), std::size_t(1) << 16));
                stream_.next_out = out.data() + done;
                stream_.avail_out
                    = static_cast<uInt>(std::min<std::size_t>(out.size() - done, UINT_MAX));
            }
            const int status = deflate(&stream_, flush);
            if (status == Z_STREAM_END)
                return true;
            if (status != Z_OK && status != Z_BUF_ERROR)
                return false;
            if (stream_.avail_out == 0)
                continue; // more to write than room for it
            if (flush != Z_FINISH)
                return true;
            if (status == Z_BUF_ERROR)
                return false; // finishing made no progress
        }
    }

    // Cuts out down to the bytes written.
    void trim(std::vector<std::uint8_t> &out) const { out.resize(written(out)); }

private:
    std::size_t written(const std::vector<std::uint8_t> &out) const
    {
        return out.empty() ? 0 : static_cast<std::size_t>(stream_.next_out - out.data());
    }

    z_stream stream_ {};
    bool ready_ = false;
};

void deflate_band(const PixelRows &pixels, RowFilter filter, Band &band, bool last) noexcept
{
    try {
        Deflater deflater;
        if (!deflater.ready()) {
            band.error = "could not start the compressor";
            return;
        }
        const std::size_t row_bytes = std::size_t(pixels.width) * 3 + 1;
        const int rows_per_step = int(std::max<std::size_t>(1, kScratchBytes / row_bytes));
        std::vector<std::uint8_t> scratch(row_bytes * std::size_t(rows_per_step));
        const auto row_at = [&](int y) { return pixels.data + y * pixels.stride; };
        for (int y = band.first_row; y < band.end_row; y += rows_per_step) {
            const int rows = std::min(rows_per_step, band.end_row - y);
            for (int i = 0; i < rows; ++i)
                filter(row_at(y + i), y + i > 0 ? row_at(y + i - 1) : nullptr, pixels.width,
                    scratch.data() + std::size_t(i) * row_bytes);
            const std::size_t length = std::size_t(rows) * row_bytes;
            band.adler = libdeflate_adler32(band.adler, scratch.data(), length);
            if (!deflater.run(scratch.data(), length, Z_NO_FLUSH, band.deflated)) {
                band.error = "the compressor failed";
                return;
            }
        }
        if (!deflater.run(nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH, band.deflated)) {
            band.error = "the compressor failed";
            return;
        }
        deflater.trim(band.deflated);
    } catch (const std::exception &) {
        band.error = "out of memory while encoding";
    }
}

std::vector<Band> split_into_bands(const PixelRows &pixels)
{
    const std::size_t row_bytes = std::size_t(pixels.width) * 3 + 1;
    const std::size_t total = row_bytes * std::size_t(pixels.height);
    const std::size_t count = std::clamp<std::size_t>(
        (total + kBandBytes - 1) / kBandBytes, 1, std::min<std::size_t>(kMaxBands, pixels.height));
    std::vector<Band> bands(count);
    for (std::size_t i = 0; i < count; ++i) {
        bands[i].first_row = int(std::size_t(pixels.height) * i / count);
        bands[i].end_row = int(std::size_t(pixels.height) * (i + 1) / count);
        bands[i].filtered_bytes = row_bytes * std::size_t(bands[i].end_row - bands[i].first_row);
    }
    return bands;
}

// Deflates every band, on as many threads as the machine offers, up to one per band.
void deflate_bands(const PixelRows &pixels, std::vector<Band> &bands)
{
    const RowFilter filter = row_filter_for(pixels.order);
    std::atomic<std::size_t> next { 0 };
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < bands.size();)
            deflate_band(pixels, filter, bands[i], i + 1 == bands.size());
    };
    const std::size_t threads
        = std::min<std::size_t>(bands.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    for (std::size_t i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::exception &) {
            break; // no more threads to be had: this one takes the remaining bands
        }
    }
    work();
} // the helpers join here, so every band is done

void append_u32(QByteArray &out, std::uint32_t value)
{
    const char bytes[4] = { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
    out.append(bytes, 4);
}

void append_chunk(QByteArray &out, const char (&type)[5], const char *data, std::size_t length)
{
    append_u32(out, std::uint32_t(length));
    out.append(type, 4);
    out.append(data, qsizetype(length));
    std::uint32_t crc = libdeflate_crc32(0, type, 4);
    // Not with an empty data pointer: libdeflate answers that with a fresh checksum.
    if (length > 0)
        crc = libdeflate_crc32(crc, data, length);
    append_u32(out, crc);
}

// The whole file in memory, or why it could not be made.
struct Encoded {
    QByteArray file;
    const char *error = nullptr;
};

Encoded encode(const PixelRows &pixels)
{
    if (pixels.width > kMaxSide || pixels.height > kMaxSide)
        return { {},
            "the picture is wider or taller than the 1000000 pixels that PNG readers accept" };
    std::vector<Band> bands = split_into_bands(pixels);
    deflate_bands(pixels, bands);

    QByteArray stream;
    std::size_t deflated = 0;
    for (const Band &band : bands) {
        if (band.error)
            return { {}, band.error };
        deflated += band.deflated.size();
    }
    stream.reserve(qsizetype(deflated + 6));
    // zlib header: deflate with a 32 KiB window, made at a fast level, no preset dictionary.
    stream.append(char(0x78)).append(char(0x01));
    std::uint32_t adler = 1;
    for (const Band &band : bands) {
        stream.append(
            reinterpret_cast<const char *>(band.deflated.data()), qsizetype(band.deflated.size()));
        // Adler-32 depends on the length only modulo 65521, which keeps it within z_off_t.
        adler = std::uint32_t(
            adler32_combine(adler, band.adler, z_off_t(band.filtered_bytes % 65521)));
    }
    append_u32(stream, adler);

    QByteArray file;
    const std::size_t idat_chunks
        = (std::size_t(stream.size()) + kMaxChunkBytes - 1) / kMaxChunkBytes;
    file.reserve(qsizetype(8 + 25 + 12 * idat_chunks + std::size_t(stream.size()) + 12));
    file.append("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    append_u32(header, std::uint32_t(pixels.width));
    append_u32(header, std::uint32_t(pixels.height));
    // 8 bits per sample, colour type 2 (RGB), deflate, adaptive filtering, not interlaced.
    header.append("\x08\x02\x00\x00\x00", 5);
    append_chunk(file, "IHDR", header.constData(), std::size_t(header.size()));
    for (std::size_t offset = 0; offset < std::size_t(stream.size()); offset += kMaxChunkBytes)
        append_chunk(file, "IDAT", stream.constData() + offset,
            std::min(kMaxChunkBytes, std::size_t(stream.size()) - offset));
    append_chunk(file, "IEND", nullptr, 0);
    return { file };
}

} // namespace

Result<QByteArray> encode_png_rgb(const PixelRows &pixels)
{
    if (!valid(pixels))
        return Failure { QStringLiteral("The page image is empty.") };

    Encoded encoded;
    try {
        encoded = encode(pixels);
    } catch (const std::bad_alloc &) {
        encoded.error = "out of memory while encoding";
    }
    if (encoded.error) {
        return Failure { QStringLiteral("Could not encode the PNG image: ")
            + QString::fromLatin1(encoded.error) };
    }
    return std::move(encoded.file);
}

OutputFileResult write_png_rgb(const QString &path, const PixelRows &pixels)
{
    Result<QByteArray> encoded = encode_png_rgb(pixels);
    if (!encoded)
        return OutputFileResult::failure(encoded.error());
    return write_whole_file(path, *encoded);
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

OutputFileResult write_png_rgb(const QString &path, const QImage &image)
{
    Result<QByteArray> encoded = encode_png_rgb(image);
    if (!encoded)
        return OutputFileResult::failure(encoded.error());
    return write_whole_file(path, *encoded);
}

// The path-taking writers, kept for the tests and benchmarks that measure a whole write; the
// program itself encodes to bytes and lets storage create the file.
OutputFileResult write_whole_file(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return OutputFileResult::failure(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return OutputFileResult::failure(reason);
    }
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return OutputFileResult::failure(reason);
    }
    if (!file.commit())
        return OutputFileResult::failure(file.errorString());
    return {};
}
