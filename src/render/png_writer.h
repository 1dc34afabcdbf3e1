#pragma once

// Fast 8-bit RGB PNG encoding for the page image.
//
//   encode_png_rgb(PixelRows) -> Result<QByteArray>
//   encode_png_rgb(QImage)    -> Result<QByteArray>
//
// Alpha is dropped and the colour channels go in unchanged. Speed matters more than size here:
// one pass on the calling thread, a cheap choice of row filter and ISA-L's fastest deflate level,
// which still shrinks a mostly white page about thirtyfold. Equal pixels always give equal bytes.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "model/result.h"

class QImage;

// The outcome of writing an output file: empty error text on success.
struct OutputFileResult {
    QString error;

    bool ok() const { return error.isEmpty(); }
    static OutputFileResult failure(const QString &reason) { return { reason }; }
};

// Byte order of one pixel in memory.
enum class PixelOrder {
    rgba, // R, G, B, A bytes (QImage::Format_RGBA8888)
    bgra, // B, G, R, A bytes (QImage::Format_ARGB32 on a little-endian machine)
    argb, // A, R, G, B bytes (QImage::Format_ARGB32 on a big-endian machine)
    rgb, // R, G, B bytes (QImage::Format_RGB888)
};

// A read-only view of pixel rows that the caller keeps alive during the call.
struct PixelRows {
    const std::uint8_t *data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0; // bytes from one row to the next
    PixelOrder order = PixelOrder::rgba;
};

// The whole PNG file, or why it could not be made ("Could not encode the PNG image: ...").
Result<QByteArray> encode_png_rgb(const PixelRows &pixels);

// The same file made with the plain C++ row kernels that processors without SSSE3 run, so
// that tests can hold the two against each other on any machine.
Result<QByteArray> encode_png_rgb_portable(const PixelRows &pixels);

// Any QImage; formats other than the four above are converted first.
Result<QByteArray> encode_png_rgb(const QImage &image);
