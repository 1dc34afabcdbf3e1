#include "workflow/reopen_document.h"

#include <QDir>
#include <QStringList>

#include <optional>

#include "model/currency.h"
#include "model/document_number.h"
#include "render/pdf_writer.h"
#include "render/template_style.h"
#include "storage/bounded_read.h"
#include "storage/document_json.h"

namespace {

// A generated document's PDF takes a few hundred kilobytes; a far larger file is no document
// of ours and is refused unread.
constexpr qint64 kDocumentPdfLimit = 64LL * 1024 * 1024;

// The form's selectors offer only their own entries, so a document naming another (a
// hand-edited file, a later version's template) could not be shown as it is.
std::optional<Failure> choice_problem(const ReceiptForm &form)
{
    QStringList currency_names;
    for (const CurrencyEntry &entry : currencies())
        currency_names << entry.display_name;
    const struct {
        const char *what;
        const QString &value;
        QStringList offered;
    } choices[] = {
        { "type", form.header.document_type, document_types() },
        { "template", form.template_name, template_names() },
        { "currency", form.currency_name, currency_names },
    };
    for (const auto &choice : choices) {
        if (choice.offered.contains(choice.value))
            continue;
        const QString reason
            = QStringLiteral("The document's %1 \"%2\" is not one that Ledgerine offers.");
        return Failure { reason.arg(QLatin1String(choice.what), choice.value) };
    }
    return std::nullopt;
}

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
    if (std::optional<Failure> problem = choice_problem(*form))
        return std::move(*problem);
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
