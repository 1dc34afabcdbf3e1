#include "workflow/reopen_document.h"

#include <QDir>

#include "render/pdf_writer.h"
#include "storage/bounded_read.h"
#include "storage/document_json.h"

namespace {

// A generated document's PDF takes a few hundred kilobytes; a far larger file is no document
// of ours and is refused unread.
constexpr qint64 kDocumentPdfLimit = 64LL * 1024 * 1024;

} // namespace

Result<ReceiptForm> document_draft_from_pdf(const QByteArray &pdf, const QDate &today)
{
    const Result<QByteArray> data
        = read_pdf_attachment(pdf, kDocumentDataFileName, kMaxDocumentJsonBytes);
    if (!data)
        return Failure { data.error() };
    Result<ReceiptForm> form = document_from_json_bytes(*data);
    if (!form)
        return form;
    form->header.number.clear();
    form->header.date = today;
    return form;
}

Result<ReceiptForm> reopen_document(const QString &pdf_path, const QDate &today)
{
    const BoundedRead file = read_regular_file(pdf_path, kDocumentPdfLimit);
    const QString shown = QDir::toNativeSeparators(pdf_path);
    if (!file.exists)
        return Failure { QStringLiteral("There is no file \"%1\".").arg(shown) };
    if (!file.read)
        return Failure { QStringLiteral("\"%1\" could not be read: %2").arg(shown, file.error) };
    return document_draft_from_pdf(file.bytes, today);
}
