#include "render/receipt_page.h"

#include <QFile>
#include <QFileInfo>

#include "render/logo_ops.h"
#include "render/page_body.h"
#include "render/page_header.h"

namespace {

QImage fitted(const QImage &logo, int max_width, int max_height)
{
    return logo.isNull() ? QImage() : fit_logo(logo, max_width, max_height);
}

} // namespace

QImage load_page_logo(const QByteArray &logo_bytes)
{
    const std::optional<QImage> decoded = decode_logo_image(logo_bytes);
    if (!decoded || decoded->isNull())
        return {};
    return crop_transparent_edges(*decoded);
}

QImage load_page_logo(const QString &logo_path)
{
    if (logo_path.isEmpty())
        return {};
    const std::optional<QImage> decoded = load_logo_image(logo_path);
    if (!decoded || decoded->isNull())
        return {};
    return crop_transparent_edges(*decoded);
}

PageLogos prepare_page_logos(const QByteArray &logo_bytes)
{
    const QImage logo = load_page_logo(logo_bytes);
    return { fitted(logo, 210, 130), fitted(logo, 350, 250), fitted(logo, 135, 95) };
}

PageLogos prepare_page_logos(const QString &logo_path)
{
    const QImage logo = load_page_logo(logo_path);
    return { fitted(logo, 210, 130), fitted(logo, 350, 250), fitted(logo, 135, 95) };
}

const PageLogos &PageLogoCache::logos_for_bytes(const QByteArray &logo_bytes)
{
    // Equal bytes decode to equal pictures: reusing them gives the very same page.
    if (valid_ && !logo_bytes.isEmpty() && logo_bytes == bytes_)
        return logos_;
    logos_ = logo_bytes.isEmpty() ? PageLogos {} : prepare_page_logos(logo_bytes);
    bytes_ = logo_bytes;
    valid_ = !logo_bytes.isEmpty();
    return logos_;
}

const PageLogos &PageLogoCache::logos_for(const QString &logo_path)
{
    QByteArray bytes;
    if (!logo_path.isEmpty() && QFileInfo(logo_path).isFile()) {
        QFile file(logo_path);
        if (file.size() <= max_logo_file_bytes && file.open(QIODevice::ReadOnly))
            bytes = file.read(max_logo_file_bytes);
    }
    return logos_for_bytes(bytes);
}

Canvas draw_receipt_page(const ReceiptPageData &data)
{
    return draw_receipt_page(data, prepare_page_logos(data.logo_path));
}

Canvas draw_receipt_page(
    const ReceiptPageData &data, const PageLogos &logos, std::vector<DrawnText> *texts)
{
    const TemplateStyle &style = data.style;
    Canvas page(kPageWidth, kPageHeight, style.paper);
    std::vector<DrawnText> drawn;
    if (texts)
        page.record_texts(&drawn);
    page.fill_rect(0, 0, kPageWidth, 28, style.top_bar);
    const int section_y = draw_page_header(page, data, logos.top);
    draw_page_body(page, data, logos, section_y + 145);
    page.fill_rect(0, kPageHeight - 24, kPageWidth, kPageHeight, style.bottom_bar);
    page.record_texts(nullptr);
    if (texts)
        *texts = reading_order(std::move(drawn));
    return page;
}
