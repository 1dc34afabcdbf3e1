#pragma once

// The receipt page: 1400 x 1980 pixels, drawn from the values that generation reads from
// the form.
//
//   Canvas draw_receipt_page(const ReceiptPageData &data)
//       The page in the template's colours, in this order: top bar; header, customer line and
//       date box (page_header.h); item grid, watermark, item rows, notes, totals, payment box,
//       amount in words, signature and bottom logo (page_body.h); bottom bar, last, over
//       everything. Nothing is clipped or moved to fit: content that runs past the bottom is
//       covered by the bottom bar or falls off the page.
//
//   Canvas draw_receipt_page(const ReceiptPageData &data, const PageLogos &logos,
//                            std::vector<DrawnText> *texts = nullptr)
//       The same with the logo already prepared (prepare_page_logos or PageLogoCache). With
//       `texts`, it is filled with every line of text the page draws, in reading order
//       (reading_order in text.h), for the PDF's text layer; the pixels are the same either way.
//
// The logo file is decoded and cropped to its visible pixels once; each of its three uses (top
// logo, watermark, bottom logo) fits its own copy and is left out on its own when that fails,
// without a message. A logo that cannot be read leaves out all three, and the top logo then
// takes no height.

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
    QString logo_path; // empty: no logo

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
// pixels; a null image when there is no logo or it cannot be decoded or processed.
QImage load_page_logo(const QByteArray &logo_bytes);
PageLogos prepare_page_logos(const QByteArray &logo_bytes);

// The same from a file's path (a regular file of at most max_logo_file_bytes), for the tests
// and tools that draw pages from files; the program hands bytes.
QImage load_page_logo(const QString &logo_path);
PageLogos prepare_page_logos(const QString &logo_path);

// Keeps the prepared logo from one page to the next while the file holds the same bytes, so
// that generating again with the same logo does not decode and scale it again. A changed,
// moved or unreadable file is prepared anew, so the page is always the one its file gives.
class PageLogoCache {
public:
    const PageLogos &logos_for_bytes(const QByteArray &logo_bytes);
    const PageLogos &logos_for(const QString &logo_path);

private:
    QByteArray bytes_;
    bool valid_ = false;
    PageLogos logos_;
};

Canvas draw_receipt_page(const ReceiptPageData &data);
Canvas draw_receipt_page(
    const ReceiptPageData &data, const PageLogos &logos, std::vector<DrawnText> *texts = nullptr);
