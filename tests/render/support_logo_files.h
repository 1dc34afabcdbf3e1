#pragma once

// Logo files for the render tests. Render takes a logo's bytes and never opens a file; these
// read a test's file as the program does, through storage (read_regular_file with
// kLogoFileLimit), and hand its bytes to render.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

#include "render/receipt_page.h"
#include "render/text.h"

// The file's bytes; none when the path is empty or the file cannot be read (missing, not a
// regular file, or larger than kLogoFileLimit).
QByteArray logo_file_bytes(const QString &path);

// decode_logo_image, load_page_logo and prepare_page_logos of the file's bytes.
std::optional<QImage> decode_logo_file(const QString &path);
QImage load_page_logo_file(const QString &path);
PageLogos prepare_page_logos_file(const QString &path);

// The cache's logos for the bytes the file holds now.
const PageLogos &cached_logos_for_file(PageLogoCache &cache, const QString &path);

// The page with the logo that data.logo_path names (none when it is empty or unreadable).
Canvas draw_page_with_logo_file(
    const ReceiptPageData &data, std::vector<DrawnText> *texts = nullptr);
