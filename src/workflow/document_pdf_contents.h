#pragma once

// What a generated document's PDF carries over its page picture: the page's texts as its
// invisible text layer, the description that PDF readers show, and the form it was made from
// as its data file, so that it can be searched, catalogued and opened again.

#include <QDateTime>

#include <vector>

#include "model/receipt_form.h"
#include "render/pdf_writer.h"
#include "render/receipt_page.h"

// Title "INVOICE INV-0001 – Ada Okafor" (type, number, an en dash, the customer as the page
// shows them), the business as author, the gross total with its currency symbol as subject
// ("₦3,226.07"), Ledgerine as creator and producer, `created` in its own time zone, and
// English as the language.
PdfMetadata document_metadata(const ReceiptPageData &page, const QDateTime &created);

// The form as generated: as the user filled it, with the number it went out under.
PdfAttachment document_data_attachment(const ReceiptForm &form, const QString &document_number);

PdfContents document_pdf_contents(const ReceiptForm &form, const ReceiptPageData &page,
    const QDateTime &created, std::vector<DrawnText> texts);
