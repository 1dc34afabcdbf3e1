#include "render/receipt_page.h"

#include <QFile>

#include "render/logo_ops.h"
#include "render/page_body.h"
#include "render/page_header.h"

namespace {

QImage fitted(const QImage &logo, int max_width, int max_height)
{
    return logo.isNull() ? QImage() : fit_logo(logo, max_width, max_height);
}

} // namespace

QImage load_page_logo(const QString &logo_path)
{
    if (logo_path.isEmpty())
        return {};
    const std::optional<QImage> decoded = load_logo_image(logo_path);
    if (!decoded || decoded->isNull())
        return {};
    return crop_transparent_edges(*decoded);
}

PageLogos prepare_page_logos(const QString &logo_path)
{
    const QImage logo = load_page_logo(logo_path);
    return { fitted(logo, 210, 130), fitted(logo, 350, 250), fitted(logo, 135, 95) };
}

const PageLogos &PageLogoCache::logos_for(const QString &logo_path)
{
    QByteArray bytes;
    if (!logo_path.isEmpty()) {
        QFile file(logo_path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    // Equal bytes decode to equal pictures: reusing them gives the very same page.
    if (valid_ && logo_path == path_ && !bytes.isEmpty() && bytes == bytes_)
        return logos_;
    logos_ = bytes.isEmpty() ? PageLogos {} : prepare_page_logos(logo_path);
    path_ = logo_path;
    bytes_ = bytes;
    valid_ = !bytes.isEmpty();
    return logos_;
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
