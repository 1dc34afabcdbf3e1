#pragma once

// The direct reading of the PNGs most logos are: whole, 8-bit RGB or RGBA, not interlaced.
//
//   std::optional<QImage> read_plain_png(const QByteArray &bytes, qint64 max_pixels,
//                                        PictureMaker make_picture = new_rgba_picture)
//       The picture as Format_RGBA8888 (RGB with alpha 255), the same pixels as Qt's PNG reader
//       gives, in a fraction of its time: ISA-L inflates the pixel stream a band of rows at a
//       time into a small buffer, and the rows are unfiltered from there into the picture. Every
//       pixel is written, so no memory of before shows. nullopt for any other kind of PNG and
//       for any file that is not whole and sound (a damaged chunk, a short or long pixel stream,
//       colour-space chunks, more than max_pixels pixels): Qt's readers take those. The picture
//       is the one `make_picture` makes for the width and height (a Format_RGBA8888 picture
//       with rows of 4 * width bytes), which lets a caller choose where its pixels lie.

#include <QByteArray>
#include <QImage>

#include <optional>

using PictureMaker = QImage (*)(int width, int height);

QImage new_rgba_picture(int width, int height);

std::optional<QImage> read_plain_png(
    const QByteArray &bytes, qint64 max_pixels, PictureMaker make_picture = new_rgba_picture);
