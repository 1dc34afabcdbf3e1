/*
 * Joins storage and render for the tests: each helper passes a path through logo_file_bytes and
 * gives the resulting bytes to the render function it wraps, so a path that cannot be read reaches
 * render as empty bytes.
 */
#include "support_logo_files.h"

#include "render/logo_ops.h"
#include "storage/bounded_read.h"

QByteArray logo_file_bytes(const QString &path)
{
    if (path.isEmpty())
        return {};
    const BoundedRead file = read_regular_file(path, kLogoFileLimit);
    // The bytes are used only when the read succeeded.
    return file.read ? file.bytes : QByteArray();
}

std::optional<QImage> decode_logo_file(const QString &path)
{
    return decode_logo_image(logo_file_bytes(path));
}

QImage load_page_logo_file(const QString &path)
{
    return load_page_logo(logo_file_bytes(path));
}

PageLogos prepare_page_logos_file(const QString &path)
{
    return prepare_page_logos(logo_file_bytes(path));
}

const PageLogos &cached_logos_for_file(PageLogoCache &cache, const QString &path)
{
    return cache.logos_for_bytes(logo_file_bytes(path));
}

Canvas draw_page_with_logo_file(const ReceiptPageData &data, std::vector<DrawnText> *texts)
{
    return draw_receipt_page(data, prepare_page_logos_file(data.logo_path), texts);
}
