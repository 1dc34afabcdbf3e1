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

// The PNG filters undone on one row (`bpp` bytes a pixel), the row above being `up` (null for the
// first row).
void unfilter_row(int filter, const std::uint8_t *in, const std::uint8_t *up, std::uint8_t *out,
    std::size_t bytes, std::size_t bpp)
{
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

std::optional<QImage> read_plain_png(const QByteArray &bytes, qint64 max_pixels)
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
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGBA8888);
    if (image.isNull())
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
                const std::uint8_t *up
                    = y ? image.constScanLine(static_cast<int>(y - 1)) : nullptr;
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
