#pragma once

// The receipt page: 1400 x 1980 pixels, drawn from the values that generation reads from
// the form.
//
//   Canvas draw_receipt_page(const ReceiptPageData &data, const PageLogos &logos,
//                            std::vector<DrawnText> *texts = nullptr)
//       The page in the template's colours, in this order: top bar; header, customer line and
//       date box (page_header.h); item grid, watermark, item rows, notes, totals, payment box,
//       amount in words, signature and bottom logo (page_body.h); bottom bar, last, over
//       everything. Nothing is clipped or moved to fit: content that runs past the bottom is
//       covered by the bottom bar or falls off the page. The logo is the one handed in, already
//       prepared from its bytes (prepare_page_logos or PageLogoCache); empty PageLogos draw the
//       page without one. With `texts`, it is filled with every line of text the page draws, in
//       reading order (reading_order in text.h), for the PDF's text layer; the pixels are the
//       same either way.
//
// Render never opens the logo's file: storage reads its bytes (read_regular_file with
// kLogoFileLimit, storage/bounded_read.h), and they are decoded and cropped to their visible
// pixels once; each of the logo's three uses (top logo, watermark, bottom logo) fits its own copy
// and is left out on its own when that fails, without a message. Bytes that cannot be decoded
// (or none, when there is no logo or its file could not be read) leave out all three, and the
// top logo then takes no height.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

#include "model/item_row.h"
#include "model/receipt_form.h"
#include "render/canvas.h"
#include "render/template_style.h"
#include "render/text.h"

inline constexpr int kPageWidth = 1400;
inline constexpr int kPageHeight = 1980;

// Every value the page shows, already trimmed and normalised by generation; the business
// details first.
struct ReceiptPageData : BusinessDetails {
    TemplateStyle style;
    QString logo_path; // empty: no logo; its bytes are read by storage, not by the page

    QString currency_symbol;
    QString minor_symbol;

    QString document_type; // upper case: "INVOICE", "RECEIPT", ...
    QString customer_name; // in name casing
    QString document_number;
    QString day; // "dd"
    QString month; // "MM"
    QString year; // "yyyy"

    std::vector<ItemRow> items; // filled grid rows in grid order; the first eight are drawn
    QStringList note_lines; // trimmed, non-empty; the first four are drawn

    double subtotal = 0.0;
    double vat_amount = 0.0;
    double gross_total = 0.0;
    double vat_percent = 0.0;

    bool show_payment_details = false;
    QString account_name;
    QString account_number;
    QString bank_name;

    QString amount_in_words; // may hold line breaks: one page line each
};

// The logo in the three sizes the page shows it; a null image where that use is left out.
struct PageLogos {
    QImage top; // fitted to 210 x 130
    QImage watermark; // fitted to 350 x 250; the template's opacity is given when drawn
    QImage bottom; // fitted to 135 x 95
};

// The logo as the page uses it: decoded from the bytes storage read, and cropped to its visible
// pixels; a null image when there are no bytes or they cannot be decoded or processed.
QImage load_page_logo(const QByteArray &logo_bytes);
// That logo fitted to its three uses; empty PageLogos when there is none.
PageLogos prepare_page_logos(const QByteArray &logo_bytes);

// Keeps the prepared logo from one page to the next while it is handed the same bytes, so that
// generating again with an unchanged logo file does not decode and scale it again. Other bytes
// (the file was changed or another one chosen) are prepared anew, and no bytes (no logo, or a
// file that was moved or could not be read) give no logo: the page is always the one the bytes
// just read give.
class PageLogoCache {
public:
    const PageLogos &logos_for_bytes(const QByteArray &logo_bytes);

private:
    QByteArray bytes_;
    bool valid_ = false;
    PageLogos logos_;
};

Canvas draw_receipt_page(
    const ReceiptPageData &data, const PageLogos &logos, std::vector<DrawnText> *texts = nullptr);
