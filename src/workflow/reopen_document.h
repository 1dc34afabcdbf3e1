#pragma once

// Opening a generated document again: the form it was made from, read from the data file that
// its PDF carries (storage/document_json.h), as a new draft of the same document. Nothing is
// changed here; the window fills the form only from a form that was read whole.

#include <QByteArray>
#include <QDate>
#include <QString>

#include "model/receipt_form.h"
#include "model/result.h"

// The draft of the document at `pdf_path`: its form with the number field empty, so that the
// next number of its type is drawn when it is generated, and `today` as its date. A file that
// cannot be read, a PDF that is damaged, foreign or carries no data, data that cannot be used
// (another schema or version included), and a document type, template or currency that the
// form does not offer give the reason.
Result<ReceiptForm> reopen_document(const QString &pdf_path, const QDate &today);

// The same from the PDF's bytes.
Result<ReceiptForm> document_draft_from_pdf(const QByteArray &pdf, const QDate &today);
