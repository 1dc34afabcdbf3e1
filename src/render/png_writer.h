#pragma once

// Fast 8-bit RGB PNG writing for the page image.
//
//   write_png_rgb(path, PixelRows) -> OutputFileResult
//   write_png_rgb(path, QImage)    -> OutputFileResult
//
// Alpha is dropped and the colour channels go in unchanged. The file is written whole through
// a save file, so a failure leaves either no file or the earlier one, never half a picture.
// Speed matters more than size here: one fixed row filter and a low zlib level, which still
// shrinks a mostly white page about fortyfold.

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

// The PNG file's bytes; storage writes them.
Result<QByteArray> encode_png_rgb(const PixelRows &pixels);
// Any QImage; formats other than the four above are converted first.
Result<QByteArray> encode_png_rgb(const QImage &image);

// The path-taking writers below serve the tests and benchmarks that measure a whole write; the
// program encodes to bytes and lets storage create its files.
OutputFileResult write_whole_file(const QString &path, const QByteArray &bytes);

OutputFileResult write_png_rgb(const QString &path, const PixelRows &pixels);

// Any QImage; formats other than the four above are converted first.
OutputFileResult write_png_rgb(const QString &path, const QImage &image);
