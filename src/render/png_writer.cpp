#include "render/png_writer.h"

#include <QImage>
#include <QSaveFile>
#include <QSysInfo>

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

// libpng reports errors through a callback that must not return; it jumps back to the
// setjmp point in encode(). Everything the jump skips over is plain data, so nothing leaks.
struct EncodeContext {
    QByteArray *out = nullptr;
    bool out_of_memory = false;
    std::array<char, 200> message{};
};

void on_png_error(png_structp png, png_const_charp message)
{
    auto *context = static_cast<EncodeContext *>(png_get_error_ptr(png));
    if (context && message)
        std::strncpy(context->message.data(), message, context->message.size() - 1);
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void on_png_write(png_structp png, png_bytep data, png_size_t length)
{
    auto *context = static_cast<EncodeContext *>(png_get_io_ptr(png));
    try {
        context->out->append(reinterpret_cast<const char *>(data), static_cast<qsizetype>(length));
    } catch (...) {
        context->out_of_memory = true;
    }
    if (context->out_of_memory)
        png_error(png, "out of memory while encoding");
}

void on_png_flush(png_structp) {}

bool valid(const PixelRows &pixels)
{
    const int channels = pixels.order == PixelOrder::rgb ? 3 : 4;
    return pixels.data && pixels.width > 0 && pixels.height > 0
        && pixels.stride >= static_cast<std::ptrdiff_t>(pixels.width) * channels;
}

// Encodes into out; returns false with the reason in context.message on failure.
bool encode(const PixelRows &pixels, EncodeContext &context,
            std::vector<png_bytep> &rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, on_png_error,
                                              on_png_warning);
    if (!png) {
        std::strncpy(context.message.data(), "could not start the PNG encoder",
                     context.message.size() - 1);
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::strncpy(context.message.data(), "could not start the PNG encoder",
                     context.message.size() - 1);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }

    png_set_write_fn(png, &context, on_png_write, on_png_flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pixels.width),
                 static_cast<png_uint_32>(pixels.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // One fixed filter at a low zlib level, no per-row filter trials: a page is mostly rows
    // that repeat the row above, which the "up" filter turns into zeros that deflate skips
    // through in long matches.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    png_set_compression_buffer_size(png, 1 << 18);
    png_write_info(png, info);

    switch (pixels.order) {
    case PixelOrder::rgba:
        png_set_filler(png, 0, PNG_FILLER_AFTER);
        break;
    case PixelOrder::bgra:
        png_set_filler(png, 0, PNG_FILLER_AFTER);
        png_set_bgr(png);
        break;
    case PixelOrder::argb:
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
        break;
    case PixelOrder::rgb:
        break;
    }

    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

OutputFileResult write_png_rgb(const QString &path, const PixelRows &pixels)
{
    if (!valid(pixels))
        return OutputFileResult::failure(QStringLiteral("The page image is empty."));

    // Prepared before the encoder starts, so an error jump leaves nothing half-built.
    std::vector<png_bytep> rows(static_cast<std::size_t>(pixels.height));
    for (int y = 0; y < pixels.height; ++y)
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(pixels.data + y * pixels.stride);
    QByteArray encoded;
    // Raw RGB shrinks a great deal on a page; reserving a fraction avoids most regrowth.
    encoded.reserve(static_cast<qsizetype>(pixels.width) * pixels.height / 8);
    EncodeContext context;
    context.out = &encoded;
    if (!encode(pixels, context, rows)) {
        return OutputFileResult::failure(QStringLiteral("Could not encode the PNG image: ")
                                         + QString::fromLocal8Bit(context.message.data()));
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return OutputFileResult::failure(file.errorString());
    if (file.write(encoded) != encoded.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return OutputFileResult::failure(reason);
    }
    if (!file.commit())
        return OutputFileResult::failure(file.errorString());
    return {};
}

OutputFileResult write_png_rgb(const QString &path, const QImage &image)
{
    const bool little_endian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    const auto view = [](const QImage &img, PixelOrder order) {
        return PixelRows{img.constBits(), img.width(), img.height(),
                         static_cast<std::ptrdiff_t>(img.bytesPerLine()), order};
    };
    switch (image.format()) {
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888:
        return write_png_rgb(path, view(image, PixelOrder::rgba));
    case QImage::Format_RGB888:
        return write_png_rgb(path, view(image, PixelOrder::rgb));
    case QImage::Format_ARGB32:
    case QImage::Format_RGB32:
        return write_png_rgb(path, view(image, little_endian ? PixelOrder::bgra : PixelOrder::argb));
    default:
        if (image.isNull())
            return OutputFileResult::failure(QStringLiteral("The page image is empty."));
        return write_png_rgb(path, view(image.convertToFormat(QImage::Format_RGB888),
                                        PixelOrder::rgb));
    }
}
