#include "render/receipt_page.h"

#include <future>

#include "render/logo_ops.h"
#include "render/page_body.h"
#include "render/page_header.h"
#include "render/page_memory.h"
#include "render/page_worker.h"

namespace {

QImage fitted(const QImage &logo, int max_width, int max_height)
{
    return logo.isNull() ? QImage() : fit_logo(logo, max_width, max_height);
}

// The three fits read the same cropped logo and write nothing shared. The watermark, the
// largest, runs on the kept thread beside the two others, which take about as long together:
// a new logo's first page waits for the slower half, on two cores as on many.
PageLogos fitted_logos(const QImage &logo)
{
    if (logo.isNull())
        return {};
    PageLogos logos;
    // The kept thread reads `logo` and writes `logos` until its fit is done; its future waits
    // for it even when a fit here throws.
    Waited<void> watermark
        = page_worker().run([&logo, &logos] { logos.watermark = fitted(logo, 350, 250); });
    logos.top = fitted(logo, 210, 130);
    logos.bottom = fitted(logo, 135, 95);
    watermark.get();
    return logos;
}

// The picture as its reader gives it: the crop converts only the part it keeps.
QImage cropped_logo(const QByteArray &logo_bytes, PictureMaker make_picture)
{
    const std::optional<QImage> decoded = decode_logo_picture(logo_bytes, make_picture);
    if (!decoded || decoded->isNull())
        return {};
    return crop_transparent_edges(*decoded);
}

} // namespace

QImage load_page_logo(const QByteArray &logo_bytes)
{
    return cropped_logo(logo_bytes, new_rgba_picture);
}

PageLogos prepare_page_logos(const QByteArray &logo_bytes)
{
    // The decoded logo lives only until its three fits (copies all) are made, before the page
    // is drawn: it borrows the page's kept memory.
    return fitted_logos(cropped_logo(logo_bytes, page_memory_image));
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

Canvas draw_receipt_page(
    const ReceiptPageData &data, const PageLogos &logos, std::vector<DrawnText> *texts)
{
    const TemplateStyle &style = data.style;
    // The page is let go once written: it takes the kept memory a new logo was decoded in.
    Canvas page(page_memory_image(kPageWidth, kPageHeight), style.paper);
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
