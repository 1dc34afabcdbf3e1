/*
 * Gathers what goes into the PDF beside the picture. The metadata comes from the page data, the
 * attachment from the form, and both use the page's document number, so title and attached form
 * agree.
 */
#include "workflow/document_pdf_contents.h"

#include "model/money_text.h"
#include "storage/document_json.h"

PdfMetadata document_metadata(const ReceiptPageData &page, const QDateTime &created)
{
    PdfMetadata metadata;
    metadata.title = page.document_type + QLatin1Char(' ') + page.document_number
        + QStringLiteral(" \u2013 ") + page.customer_name;
    metadata.author = page.business_name;
    metadata.subject = page.currency_symbol + format_currency(page.gross_total);
    metadata.created = created;
    return metadata;
}

PdfAttachment document_data_attachment(const ReceiptForm &form, const QString &document_number)
{
    // A copy, so the caller's form keeps its own number field, which may be blank when the number
    // was drawn from the counter.
    ReceiptForm generated = form;
    generated.header.number = document_number;
    PdfAttachment attachment;
    attachment.name = kDocumentDataFileName;
    attachment.bytes = document_json_bytes(generated);
    attachment.description = QStringLiteral("The form this document was made from (%1, version %2)")
                                 .arg(QLatin1String(kDocumentSchemaName))
                                 .arg(kDocumentSchemaVersion);
    return attachment;
}

PdfContents document_pdf_contents(const ReceiptForm &form, const ReceiptPageData &page,
    const QDateTime &created, std::vector<DrawnText> texts)
{
    PdfContents contents;
    // Taken by value and moved on, so a caller that moves its texts in avoids a copy.
    contents.texts = std::move(texts);
    contents.metadata = document_metadata(page, created);
    contents.attachments.push_back(document_data_attachment(form, page.document_number));
    return contents;
}
