#pragma once

// Logo pictures for the page: decoding, cropping, fitting and fading. Everything here works on
// bytes and pictures in memory and never opens a file: storage reads the logo's bytes
// (read_regular_file with kLogoFileLimit, storage/bounded_read.h) and hands them here.
//
//   std::optional<QImage> decode_logo_image(const QByteArray &bytes)
//       The picture (PNG, JPEG, BMP or any format Qt reads) as Format_RGBA8888, or nullopt
//       when it cannot be decoded, or when it has more than max_logo_pixels pixels (checked
//       from the header before decoding, so a huge picture cannot exhaust memory). Whatever a
//       cut-off file lacks is transparent, never left-over memory.
//   std::optional<QImage> decode_logo_picture(const QByteArray &bytes,
//                                             PictureMaker make_picture = new_rgba_picture)
//       The same picture in the format its reader gives, for a caller that converts only part
//       of it, as crop_transparent_edges does: Format_RGBA8888 for a whole 8-bit RGB or RGBA
//       PNG, which is read directly (logo_png.h) into the picture `make_picture` makes, else
//       what Qt's readers give (Format_ARGB32 for most other PNGs).
//   QImage crop_transparent_edges(const QImage &image)
//       RGBA copy cropped to the smallest rectangle holding every pixel with alpha > 0;
//       a picture without any such pixel comes back whole. Of an ARGB32 picture only the kept
//       part is copied and converted; the part of an RGBA picture is not copied at all but reads
//       the picture's pixels where they are, read-only, keeping them alive (writing to either
//       picture gives it a copy of its own, as with any shared QImage).
//   QImage fit_logo(const QImage &image, int max_width, int max_height)
//       A copy scaled down with a Lanczos (a = 3) filter to fit within the maximum size,
//       keeping the aspect ratio (see fitted_logo_size). A picture that already fits is
//       returned unscaled; nothing is ever enlarged. Result is Format_RGBA8888. Colour is
//       filtered premultiplied by alpha, so invisible pixels lend no colour to visible ones;
//       a reduction of 4x or more first averages whole blocks of pixels, so that the filter
//       still sees at least twice the final resolution at a fraction of the cost.
//   QSize fitted_logo_size(QSize image_size, QSize max_size)
//       The size fit_logo scales to: with aspect = width / height, when max_w / max_h >= aspect
//       the height is max_h and the width the whole neighbour of max_h * aspect whose ratio to
//       max_h is nearest the aspect (the lower on a tie, never below 1); otherwise the width
//       is max_w and the height is found likewise from max_w / aspect.
//   QImage apply_opacity(const QImage &image, int opacity = 45)
//       New RGBA image: colours kept; alpha 0 stays 0, every other alpha becomes `opacity`
//       (clamped to 0..255).

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

#include "render/logo_png.h"

inline constexpr qint64 max_logo_pixels = 32LL * 1024 * 1024;

std::optional<QImage> decode_logo_image(const QByteArray &bytes);

std::optional<QImage> decode_logo_picture(
    const QByteArray &bytes, PictureMaker make_picture = new_rgba_picture);

QImage crop_transparent_edges(const QImage &image);

QSize fitted_logo_size(QSize image_size, QSize max_size);

QImage fit_logo(const QImage &image, int max_width, int max_height);

// fit_logo with the plain C++ kernels that processors without SSE2 run; the same result, so
// that the tests can hold the two against each other on any machine.
QImage fit_logo_portable(const QImage &image, int max_width, int max_height);

QImage apply_opacity(const QImage &image, int opacity = 45);
