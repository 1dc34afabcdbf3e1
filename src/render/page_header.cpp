/*
 * Draws the upper part of the receipt, from the logo down to the customer line and the date box. A
 * running y moves down by the measured height of each text, so a missing logo, tagline or contact
 * line takes no room. From the title on, the distances are fixed, whatever size the texts were
 * fitted to. The customer line and the date box hang from one shared y, which draw_page_header
 * returns; it is a reference line near the top of that section, not its bottom.
 */
#include "render/page_header.h"

#include "render/canvas.h"
#include "render/font.h"
#include "render/receipt_page.h"
#include "render/text.h"

namespace {

const QString kDefaultBanner = QStringLiteral("BUSINESS SERVICES AND PROFESSIONAL SOLUTIONS");

// Draws a text centred on the page with its ascender line at y; returns its text box.
TextBox draw_page_centred(Canvas &page, const QString &text, const Font &font, Rgb colour, int y)
{
    // The box is measured once, both to centre the text and to tell the caller how far to move
    // down.
    const TextBox box = text_box(text, font);
    draw_text(page, text, font, colour, kPageCentreX - floor_half(box.width()), y);
    return box;
}

// Top logo, centred, its top at y 40; returns the height it takes (0 without a logo).
int draw_top_logo(Canvas &page, const QImage &logo)
{
    if (logo.isNull())
        return 0;
    page.paste(logo, floor_half(kPageWidth - logo.width()), 40);
    return logo.height();
}

// The date box right of the customer line: caption row, header row and value row in three
// columns, with the document number above its top left corner.
void draw_date_box(Canvas &page, const ReceiptPageData &data, int section_y)
{
    const TemplateStyle &style = data.style;
    const int left = 900;
    const int right = kPageWidth - kPageMargin;
    const int top = section_y - 12;
    const int bottom = section_y + 120;
    const int caption_bottom = top + 32;
    // The box is 132 high in all: 32 for the caption, 42 for the headers and the remaining 58 for
    // the values.
    const int header_bottom = top + 74;

    page.outline_rect(left, top, right, bottom, style.primary, 3);
    page.draw_line(left, caption_bottom, right, caption_bottom, style.primary, 2);
    page.draw_line(left, header_bottom, right, header_bottom, style.primary, 2);
    // Four edges bound three cells: cell i lies between edges i and i + 1, so the loop below must
    // stop at 3. The two inner lines start under the caption, which spans the full width.
    const int columns[] = { left, 995, 1120, right };
    page.draw_line(columns[1], caption_bottom, columns[1], bottom, style.primary, 2);
    page.draw_line(columns[2], caption_bottom, columns[2], bottom, style.primary, 2);

    const Font regular = get_font(18, false);
    const Font bold = get_font(18, true);
    draw_centered_text(page, data.document_type + QStringLiteral(" DATE"), regular, style.primary,
        left, top, right, caption_bottom);
    const QString headers[]
        = { QStringLiteral("Date"), QStringLiteral("Month"), QStringLiteral("Year") };
    const QString values[] = { data.day, data.month, data.year };
    for (int i = 0; i < 3; ++i) {
        draw_centered_text(page, headers[i], bold, style.primary, columns[i], caption_bottom,
            columns[i + 1], header_bottom);
        draw_centered_text(page, values[i], regular, style.text, columns[i], header_bottom,
            columns[i + 1], bottom);
    }

    // The number stands 28 above the top of the box, so it reaches up beside the document title.
    draw_text(page, QStringLiteral("No: ") + data.document_number, bold, style.primary, left + 10,
        section_y - 40);
}

void draw_customer_line(Canvas &page, const ReceiptPageData &data, int section_y)
{
    const TemplateStyle &style = data.style;
    draw_text(
        page, QStringLiteral("Name"), get_font(28, true), style.primary, kPageMargin, section_y);
    // The name is written on the first rule, which starts right of the caption. The second rule,
    // 67 lower, gets no text of its own.
    page.draw_line(175, section_y + 28, kPageCentreX, section_y + 28, style.primary, 3);
    page.draw_line(kPageMargin, section_y + 95, kPageCentreX, section_y + 95, style.primary, 3);
    draw_text(page, data.customer_name, fit_text_to_width(data.customer_name, 540, 24, 16, false),
        style.text, 190, section_y - 2);
}

} // namespace

QStringList contact_lines(const ReceiptPageData &data)
{
    QStringList lines;
    if (!data.address.isEmpty())
        lines << data.address;
    // Email and phone share one line, with three spaces between them when both are there. When
    // only one is filled, joining the two gives just that one, without stray spaces.
    if (!data.email.isEmpty() && !data.phone.isEmpty())
        lines << data.email + QStringLiteral("   ") + data.phone;
    else if (!data.email.isEmpty() || !data.phone.isEmpty())
        lines << data.email + data.phone;
    if (!data.tin.isEmpty())
        lines << QStringLiteral("TIN: ") + data.tin;
    if (!data.cac_number.isEmpty())
        lines << QStringLiteral("CAC: ") + data.cac_number;
    if (!data.website.isEmpty())
        lines << QStringLiteral("Website: ") + data.website;
    return lines;
}

int draw_page_header(Canvas &page, const ReceiptPageData &data, const QImage &top_logo)
{
    const TemplateStyle &style = data.style;
    // The logo's top is at 40, so the name starts 2 below its foot: at 192 under a logo 150 high,
    // and at 42 without one.
    int brand_y = 42 + draw_top_logo(page, top_logo);

    const Font name_font = fit_text_to_width(data.business_name, 900, 54, 28, true);
    brand_y
        += draw_page_centred(page, data.business_name, name_font, style.primary, brand_y).height()
        + 8;

    if (!data.tagline.isEmpty()) {
        const Font font = fit_text_to_width(data.tagline, 900, 24, 16, false);
        brand_y += draw_page_centred(page, data.tagline, font, style.muted, brand_y).height() + 14;
    }

    // The banner keeps the header line as typed; it is not upper-cased.
    const QString banner
        = data.business_header_line.isEmpty() ? kDefaultBanner : data.business_header_line;
    const int banner_left = 250;
    const int banner_right = kPageWidth - 250;
    // The banner is 48 high whatever size its text took, so what follows starts 60 below its top.
    const int banner_bottom = brand_y + 48;
    page.fill_rounded_rect(banner_left, brand_y, banner_right, banner_bottom, 10, style.primary);
    draw_centered_text(page, banner, fit_text_to_width(banner, 870, 20, 12, true), style.paper,
        banner_left, brand_y, banner_right, banner_bottom);
    brand_y = banner_bottom + 12;

    // Each contact line is fitted on its own, so a long address may be smaller than the rest.
    for (const QString &line : contact_lines(data)) {
        const Font font = fit_text_to_width(line, 1000, 22, 14, false);
        brand_y += draw_page_centred(page, line, font, style.text, brand_y).height() + 5;
    }

    const int title_top = brand_y + 4;
    draw_page_centred(page, data.document_type,
        fit_text_to_width(data.document_type, 420, 34, 20, true), style.accent, title_top);
    // The underline keeps its distance from the title top whatever size the title took.
    page.draw_line(590, title_top + 46, 810, title_top + 46, style.accent, 3);

    // This is 26 below the underline. The document number in the date box rises 40 above this
    // line, level with the title block, and clears the underline because it starts at 910 while
    // the underline ends at 810.
    const int section_y = title_top + 72;
    draw_customer_line(page, data, section_y);
    draw_date_box(page, data, section_y);
    return section_y;
}
