#pragma once

// One-page A4 PDF made from a PNG file as written.
//
//   save_image_as_pdf(image_path, pdf_path) -> OutputFileResult
//
// The page is A4 portrait, 595.2756 x 841.8898 points. The image is scaled to fit the page,
// keeping its proportions, and centred; a 1400 x 1980 page image (70 : 99, as A4) covers it
// from corner to corner. The PNG's own compressed pixel stream (its IDAT chunks) becomes the
// image XObject, decoded by the PDF reader with the PNG predictors: lossless, and nothing is
// compressed twice. Non-interlaced 8- or 16-bit RGB or grey PNG files are accepted; anything
// else is refused with a reason.

#include <QString>

#include "render/png_writer.h"

inline constexpr double kA4WidthPoints = 595.2756;
inline constexpr double kA4HeightPoints = 841.8898;

// The PDF file's bytes for a PNG file's bytes; storage writes them.
Result<QByteArray> pdf_bytes_from_png(const QByteArray &png_bytes);

OutputFileResult save_image_as_pdf(const QString &image_path, const QString &pdf_path);
