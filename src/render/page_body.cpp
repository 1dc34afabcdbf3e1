/*
 * Draws the lower part of the receipt straight onto the canvas, from the item grid to the bottom
 * logo, and turns rates and VAT percentages into text. draw_page_body calls the block functions
 * from top to bottom; the notes, totals and payment blocks return their bottom, from which the
 * next top is reckoned, so a block left out closes the gap. Later drawing covers earlier drawing,
 * so the order of fills, lines and texts matters within a block as well as between blocks.
 * Horizontal places come from the shared column constants, and amounts go through draw_money in
 * both the grid and the totals.
 */
#include "render/page_body.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "model/casing.h"
#include "model/money_text.h"
#include "model/number_reading.h"
#include "render/canvas.h"
#include "render/font.h"
#include "render/logo_ops.h"
#include "render/page_header.h"
#include "render/receipt_page.h"
#include "render/text.h"

namespace {

// Grid columns: quantity, description, rate, amount and the minor column.
constexpr int kGridLeft = kPageMargin;
constexpr int kQtyRight = 190;
constexpr int kDescRight = 910;
constexpr int kRateRight = 1060;
constexpr int kAmountRight = 1250;
// The grid ends 30 short of kRightEdge, which the payment box and the rules for the amount in
// words reach.
constexpr int kGridRight = 1300;
constexpr int kRightEdge = kPageWidth - kPageMargin; // 1330, where the wide boxes end
constexpr int kRowHeight = 58;
constexpr int kBodyRows = 8;
constexpr int kBodyHeight = kRowHeight * kBodyRows;
// Money figures: the whole part and the two minor digits, right-aligned in their columns.
constexpr int kWholeRight = kAmountRight - 14;
// Whole parts end at 1236 and minor digits at 1288, on either side of the column line at 1250,
// which stands where a decimal point would.
constexpr int kMinorRight = kGridRight - 12;

// Both parts are right-aligned at fixed places, so figures of different lengths line up under each
// other. The grid and the totals block share these places and must keep the same columns.
void draw_money(
    Canvas &page, double amount, const Font &whole_font, const Font &minor_font, Rgb colour, int y)
{
    const CurrencyParts parts = split_currency_parts(amount);
    draw_right_text(page, parts.whole, whole_font, colour, kWholeRight, y);
    draw_right_text(page, parts.cents, minor_font, colour, kMinorRight, y);
}

void draw_grid(Canvas &page, const ReceiptPageData &data, int table_y)
{
    const TemplateStyle &style = data.style;
    const int header_bottom = table_y + kRowHeight;
    const int separators[] = { kQtyRight, kDescRight, kRateRight, kAmountRight };

    page.fill_rect(kGridLeft, table_y, kGridRight, header_bottom, style.primary);
    for (int x : separators)
        page.draw_line(x, table_y, x, header_bottom, style.paper, 3);
    const Font caption_24 = get_font(24, true);
    const Font caption_22 = get_font(22, true);
    draw_centered_text(page, QStringLiteral("QTY"), caption_24, style.paper, kGridLeft, table_y,
        kQtyRight, header_bottom);
    draw_centered_text(page, QStringLiteral("DESCRIPTION OF GOODS"), caption_24, style.paper,
        kQtyRight, table_y, kDescRight, header_bottom);
    draw_centered_text(page, QStringLiteral("RATE"), caption_22, style.paper, kDescRight, table_y,
        kRateRight, header_bottom);
    // This header cell holds two captions: the word in its top 28, and the currency symbol from 24
    // down to the foot at 58. The two boxes overlap by 4.
    draw_centered_text(page, QStringLiteral("AMOUNT"), get_font(21, true), style.paper, kRateRight,
        table_y, kAmountRight, table_y + 28);
    draw_centered_text(page, data.currency_symbol, caption_22, style.paper, kRateRight,
        table_y + 24, kAmountRight, header_bottom);
    draw_centered_text(page, data.minor_symbol, caption_22, style.paper, kAmountRight, table_y,
        kGridRight, header_bottom);

    // The light fills come after the ruling and cover it, so the quantity, amount and minor
    // columns show as plain bands while description and rate keep their ruled rows.
    const int body_top = header_bottom;
    const int body_bottom = body_top + kBodyHeight;
    page.outline_rect(kGridLeft, body_top, kGridRight, body_bottom, style.primary, 3);
    for (int x : separators)
        page.draw_line(x, body_top, x, body_bottom, style.primary, 2);
    for (int row = 0; row < kBodyRows; ++row) {
        const int y1 = body_top + kRowHeight * row;
        const int y2 = y1 + kRowHeight;
        page.draw_line(kGridLeft, y2, kGridRight, y2, style.primary, 2);
        page.fill_rect(kGridLeft, y1, kQtyRight, y2, style.light_fill);
        page.fill_rect(kRateRight, y1, kAmountRight, y2, style.light_fill);
        page.fill_rect(kAmountRight, y1, kGridRight, y2, style.light_fill);
    }
}

void draw_watermark(Canvas &page, const ReceiptPageData &data, const QImage &fitted, int body_top)
{
    if (fitted.isNull())
        return;
    const QImage faded = apply_opacity(fitted, data.style.watermark_opacity);
    if (faded.isNull())
        return;
    // The picture is centred in the description column (720 wide) and over all eight rows (464
    // high). One 300 wide and 200 high starts 210 right of the column's left edge and 132 below
    // body_top.
    const int desc_width = kDescRight - kQtyRight;
    page.paste(faded, kQtyRight + floor_half(desc_width - faded.width()),
        body_top + floor_half(kBodyHeight - faded.height()));
}

void draw_items(Canvas &page, const ReceiptPageData &data, int body_top)
{
    const Rgb colour = data.style.text;
    const Font qty_font = get_font(22, false);
    const Font text_font = get_font(20, false);
    const Font whole_font = get_font(19, false);
    const Font minor_font = get_font(16, false);
    // Descriptions start at 210, 20 inside the column, and may be 680 wide, so they end at 890, 20
    // before the next column.
    const int desc_width = kDescRight - kQtyRight - 40;
    // The grid has a fixed number of rows, so items after the eighth are not drawn.
    const auto count = std::min<std::size_t>(data.items.size(), kBodyRows);
    for (std::size_t index = 0; index < count; ++index) {
        const ItemRow &item = data.items[index];
        const int row_top = body_top + kRowHeight * static_cast<int>(index);
        const int text_y = row_top + 13;
        if (!item.qty.isEmpty()) {
            draw_text(page, truncate_text_to_width(item.qty, qty_font, kQtyRight - kGridLeft - 20),
                qty_font, colour, 88, text_y);
        }
        if (!item.desc.isEmpty()) {
            // The casing is settled before the wrapping, because it changes the letter widths that
            // decide where lines break.
            QStringList lines
                = wrap_text_to_width(normalize_item_case(item.desc), text_font, desc_width);
            // Two lines at most; the rest of a long description is dropped without a mark.
            if (lines.size() > 2) {
                lines = lines.mid(0, 2);
                lines[1] = truncate_text_to_width(lines[1], text_font, desc_width);
            }
            // A single line sits at the same height as the other cells of its row, 13 below the
            // row top. Two lines start at 8 and 30 instead, to share the 58 of the row.
            if (lines.size() == 1) {
                draw_text(page, lines[0], text_font, colour, 210, text_y);
            } else if (lines.size() == 2) {
                draw_text(page, lines[0], text_font, colour, 210, row_top + 8);
                draw_text(page, lines[1], text_font, colour, 210, row_top + 30);
            }
        }
        if (!item.rate.isEmpty())
            draw_right_text(page, rate_text(item.rate), text_font, colour, kRateRight - 14, text_y);
        // An empty amount leaves the cell blank rather than printing a zero figure.
        if (!item.amount.isEmpty())
            draw_money(page, parse_float(item.amount), whole_font, minor_font, colour, text_y);
    }
}

// Returns the notes bottom: 10 below the box, or body_bottom + 25 without notes.
int draw_notes(Canvas &page, const ReceiptPageData &data, int body_bottom)
{
    const int top = body_bottom + 25;
    if (data.note_lines.isEmpty())
        return top;
    const int left = kGridLeft;
    const int right = kRateRight - 30;
    const int inner = 12;
    const Font font = get_font(18, false);
    QStringList lines;
    // The limit of four counts notes, not lines: a long note may wrap into several lines, and all
    // of them are drawn.
    for (const QString &note : data.note_lines.mid(0, 4))
        lines += wrap_text_to_width(note, font, right - left - 2 * inner);

    // The height is worked out from the wrapped lines before anything is drawn, because the fill
    // has to lie under the text. It is 40 for the heading, 24 for each line and 10 at the foot, so
    // three lines make a box of 122.
    const int bottom = top + 40 + 24 * static_cast<int>(lines.size()) + 10;
    page.fill_rect(left, top, right, bottom, data.style.light_fill);
    page.outline_rect(left, top, right, bottom, data.style.primary, 2);
    draw_text(page, QStringLiteral("NOTES / TERMS"), get_font(19, true), data.style.primary,
        left + inner, top + 10);
    for (int k = 0; k < lines.size(); ++k)
        draw_text(page, lines[k], font, data.style.text, left + inner, top + 40 + 24 * k);
    return bottom + 10;
}

// Returns the totals bottom.
int draw_totals(Canvas &page, const ReceiptPageData &data, int totals_top)
{
    // The subtotal, VAT and gross figures are printed as the data gives them; nothing here adds
    // them up or checks that they agree.
    const TemplateStyle &style = data.style;
    // Only an amount above zero brings in the VAT row. A percentage with a zero amount shows
    // nothing.
    const bool with_vat = data.vat_amount > 0;
    const int rows = with_vat ? 3 : 2;
    const int bottom = totals_top + 36 * rows;
    const int label_x = kRateRight - 255;
    const Font label_bold = get_font(22, true);
    const Font regular_19 = get_font(19, false);
    const Font regular_16 = get_font(16, false);
    // The gross total takes the last row: 80 below the top with VAT, and 44 without it, where the
    // VAT row would have been.
    const int gross_y = totals_top + 36 * (rows - 1) + 8;

    draw_text(page, QStringLiteral("TOTAL ") + data.currency_symbol, label_bold, style.primary,
        label_x, totals_top + 8);
    if (with_vat) {
        draw_text(page,
            QStringLiteral("Add VAT ") + vat_percent_text(data.vat_percent) + QStringLiteral("%"),
            regular_19, style.text, label_x, totals_top + 44);
    }
    draw_text(page, QStringLiteral("GROSS TOTAL"), label_bold, style.primary, label_x, gross_y);

    page.outline_rect(kRateRight, totals_top, kGridRight, bottom, style.primary, 3);
    for (int row = 1; row < rows; ++row) {
        const int y = totals_top + 36 * row;
        page.draw_line(kRateRight, y, kGridRight, y, style.primary, 2);
    }
    page.draw_line(kAmountRight, totals_top, kAmountRight, bottom, style.primary, 2);
    // As in the grid, these bands are painted after the ruling and cover the lines between the
    // rows. The figures have to come after the bands.
    for (int row = 0; row < rows; ++row) {
        const int band_top = totals_top + 36 * row;
        page.fill_rect(kRateRight, band_top, kAmountRight, band_top + 36, style.light_fill);
        page.fill_rect(kAmountRight, band_top, kGridRight, band_top + 36, style.light_fill);
    }

    draw_money(page, data.subtotal, regular_19, regular_16, style.text, totals_top + 8);
    if (with_vat)
        draw_money(page, data.vat_amount, regular_19, regular_16, style.text, totals_top + 44);
    draw_money(page, data.gross_total, label_bold, get_font(18, true), style.text, gross_y);
    return bottom;
}

// Returns the payment bottom: the box bottom, or totals_bottom when the box is not shown.
int draw_payment_box(Canvas &page, const ReceiptPageData &data, int totals_bottom)
{
    if (!data.show_payment_details)
        return totals_bottom;
    QStringList lines;
    if (!data.account_name.isEmpty())
        lines << QStringLiteral("Account Name: ") + data.account_name;
    if (!data.account_number.isEmpty())
        lines << QStringLiteral("Account Number: ") + data.account_number;
    if (!data.bank_name.isEmpty())
        lines << QStringLiteral("Bank Name: ") + data.bank_name;
    // A ticked box without any payment text shows nothing.
    if (lines.isEmpty())
        return totals_bottom;
    const int top = totals_bottom + 32;
    // The box is at least 90 high. One line would need only 78 and is raised to 90; two lines take
    // 102 and three take 126.
    const int bottom = std::max(top + 54 + 24 * static_cast<int>(lines.size()), top + 90);

    page.outline_rect(kGridLeft, top, kRightEdge, bottom, data.style.primary, 2);
    draw_text(page, QStringLiteral("PAYMENT DETAILS"), get_font(22, true), data.style.primary, 88,
        top + 12);
    const Font font = get_font(19, false);
    for (int k = 0; k < lines.size(); ++k)
        draw_text(page, lines[k], font, data.style.text, 88, top + 48 + 24 * k);
    return bottom;
}

void draw_amount_in_words(Canvas &page, const ReceiptPageData &data, int words_y)
{
    const TemplateStyle &style = data.style;
    draw_text(page, QStringLiteral("Amount in words"), get_font(28, true), style.primary, kGridLeft,
        words_y);
    // The first rule starts right of the caption, and the second, 65 lower, runs the full width
    // between the margins.
    page.draw_line(340, words_y + 30, kRightEdge, words_y + 30, style.primary, 2);
    page.draw_line(kGridLeft, words_y + 95, kRightEdge, words_y + 95, style.primary, 2);
    // A text with line breaks is set as several lines and fitted by its widest one.
    if (!data.amount_in_words.isEmpty()) {
        // The text starts at 355 and is fitted to 960, so it is meant to end by 1315, 15 before
        // the right end of the rules.
        draw_text(page, data.amount_in_words,
            fit_text_to_width(data.amount_in_words, 960, 22, 15, false), style.text, 355,
            words_y + 3);
    }
}

void draw_signature(Canvas &page, const ReceiptPageData &data, int signature_y)
{
    page.draw_line(kGridLeft, signature_y + 48, 500, signature_y + 48, data.style.primary, 3);
    draw_text(page, QStringLiteral("Customer's Signature"), get_font(24, true), data.style.primary,
        kGridLeft, signature_y + 55);
}

// The small logo right of the signature with the business name centred under it.
void draw_bottom_logo(
    Canvas &page, const ReceiptPageData &data, const QImage &fitted, int signature_y)
{
    // Without a logo the business name under it is left out too.
    if (fitted.isNull())
        return;
    const int x = kRightEdge - 225;
    const int y = signature_y - 6;
    page.paste(fitted, x, y);
    const Font font = fit_text_to_width(data.business_name, 210, 22, 16, true);
    const TextBox box = text_box(data.business_name, font);
    // The name is centred on the logo, not on the page, and may be wider than it. With a logo 120
    // wide and a name 200 wide, the name starts 40 left of the logo.
    draw_text(page, data.business_name, font, data.style.primary,
        x + floor_half(fitted.width() - box.width()), y + fitted.height() + 6);
}

} // namespace

// The fraction is cut off before the split, so it cannot round the whole part up: 1999.999 shows
// as 1,999, where rounding to two decimals would carry it to 2,000.
QString rate_text(const QString &rate)
{
    const double value = parse_float(rate);
    if (value == 0.0 || !std::isfinite(value))
        return rate;
    // A whole number has nothing to round, so its split form is just the grouped digits.
    return split_currency_parts(std::trunc(value)).whole;
}

QString vat_percent_text(double percent)
{
    // These values have no digits or exponent to take apart, so they must leave before the parsing
    // below.
    if (std::isnan(percent))
        return QStringLiteral("nan");
    if (std::isinf(percent))
        return percent > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");

    // The shortest round-trip digits, then laid out in fixed or exponent form.
    char buffer[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same double.
    // The longest form has a sign, 17 digits, a point and an exponent such as e-308, 24 characters
    // in all, so the buffer cannot run out.
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, percent, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    QString sign;
    if (text.front() == '-') {
        sign = QStringLiteral("-");
        text.remove_prefix(1);
    }
    // The text is split into bare digits and a power of ten: 7.5 arrives as "7.5e+00" and becomes
    // the digits "75" with exponent 0.
    const std::size_t e_pos = text.find('e');
    QString digits;
    for (char c : text.substr(0, e_pos))
        if (c != '.')
            digits += QLatin1Char(c);
    int exponent = 0;
    const std::string_view exponent_text = text.substr(e_pos + 1);
    // from_chars reads a minus sign but refuses a plus, so a plus is stepped over first.
    std::from_chars(exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0),
        exponent_text.data() + exponent_text.size(), exponent);

    const int n = static_cast<int>(digits.size());
    // Exponents from -4 to 15 are written in fixed form. So 0.0001 stays "0.0001", while a number
    // ten times smaller takes the exponent form.
    if (exponent < -4 || exponent >= 16) {
        QString mantissa = digits.left(1);
        if (n > 1)
            mantissa += QLatin1Char('.') + digits.mid(1);
        // The exponent has at least two digits, so 5 becomes "05", while 100 keeps its three.
        const QString power
            = QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
        return sign + mantissa + (exponent < 0 ? QStringLiteral("e-") : QStringLiteral("e+"))
            + power;
    }
    // The point can fall before, inside or after the digits. For 0.075 it is -1, which puts one
    // zero before "75"; for 12.5 it is 2, which splits "125"; for 100 it is 3 with one digit, so
    // two zeros and ".0" follow.
    const int point = exponent + 1; // digits before the decimal point
    if (point <= 0)
        return sign + QStringLiteral("0.") + QString(-point, QLatin1Char('0')) + digits;
    if (point < n)
        return sign + digits.left(point) + QLatin1Char('.') + digits.mid(point);
    return sign + digits + QString(point - n, QLatin1Char('0')) + QStringLiteral(".0");
}

void draw_page_body(Canvas &page, const ReceiptPageData &data, const PageLogos &logos, int table_y)
{
    const int body_top = table_y + kRowHeight;
    const int body_bottom = body_top + kBodyHeight;

    draw_grid(page, data, table_y);
    // This comes after the grid, so its lines and fills do not cut through the picture, and before
    // the items, so their texts stay on top.
    draw_watermark(page, data, logos.watermark, body_top);
    draw_items(page, data, body_top);
    const int notes_bottom = draw_notes(page, data, body_bottom);
    // Without notes the totals start 35 below the grid, from the 25 that draw_notes adds and the
    // 10 here. With notes they start 20 below the notes box.
    const int totals_bottom = draw_totals(page, data, std::max(body_bottom, notes_bottom) + 10);
    const int payment_bottom = draw_payment_box(page, data, totals_bottom);
    const int words_y = payment_bottom + 32;
    draw_amount_in_words(page, data, words_y);
    // The amount in words has a fixed height of 120, so a text of several lines does not push the
    // signature down.
    const int signature_y = words_y + 120;
    draw_signature(page, data, signature_y);
    draw_bottom_logo(page, data, logos.bottom, signature_y);
}
