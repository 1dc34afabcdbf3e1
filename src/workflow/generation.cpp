#include "workflow/generation.h"

#include <exception>
#include <future>

#include "model/casing.h"
#include "model/currency.h"
#include "render/pdf_writer.h"
#include "render/png_writer.h"
#include "render/receipt_page.h"
#include "storage/atomic_file.h"
#include "storage/bounded_read.h"
#include "storage/folders.h"
#include "workflow/document_pdf_contents.h"
#include "workflow/page_from_form.h"

namespace {

using Kind = GenerationOutcome::Kind;

QString text_or(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

// The first field the document cannot go out without, in the order the user is asked for them.
std::optional<Kind> missing_field(const ReceiptPageData &page)
{
    if (page.business_name.isEmpty())
        return Kind::missing_business_name;
    if (page.customer_name.isEmpty())
        return Kind::missing_customer_name;
    if (page.items.empty())
        return Kind::missing_items;
    return std::nullopt;
}

// The PDF's parts that need no picture, built beside the PNG's encoding.
struct PdfAhead {
    PdfContents contents;
    PreparedPdf parts;
};

void write_document(GenerationOutcome &outcome, const ReceiptForm &form,
    const ReceiptPageData &page, const QDateTime &now, const GenerationPlaces &places,
    PageLogoCache &logos)
{
    const FolderResult folder = make_dated_receipt_folder(places.output_folder, now);
    if (!folder.ok()) {
        outcome.reason = folder.error;
        return;
    }
    const OutputPaths paths = free_output_paths(folder.path, now);

    // The history is read and checked before the page is drawn, so that its bytes are let go
    // before the page's are taken; the record is written only once both files exist.
    PreparedHistoryAppend history = prepare_history_append(
        places.history_file, history_record_of(form, page.document_number, paths, now), now);

    // The page and its PNG bytes are let go as soon as the file is written. A future left
    // unused is waited for, never detached.
    std::future<PdfAhead> pdf_ahead;
    {
        const Result<QByteArray> png = [&] {
            // A logo that is not a regular file, or too large, counts as one that cannot be read.
            const BoundedRead logo = page.logo_path.isEmpty()
                ? BoundedRead {}
                : read_regular_file(page.logo_path, kLogoFileLimit);
            std::vector<DrawnText> texts; // the PDF's text layer
            const Canvas canvas = draw_receipt_page(
                page, logos.logos_for_bytes(logo.read ? logo.bytes : QByteArray()), &texts);
            // The fonts pass to the text layer's thread here: this thread draws nothing more
            // until that thread is done.
            pdf_ahead = std::async(std::launch::async,
                [&, texts = std::move(texts), width = canvas.width(),
                    height = canvas.height()]() mutable {
                    PdfContents contents = document_pdf_contents(form, page, now, std::move(texts));
                    PreparedPdf parts(contents, width, height);
                    return PdfAhead { std::move(contents), std::move(parts) };
                });
            return encode_png_rgb(canvas.image());
        }();
        // Each file is made new, never over an existing one.
        const Status png_saved
            = png ? create_file_exclusively(paths.png, *png) : Failure { png.error() };
        if (!png_saved) {
            outcome.reason
                = QStringLiteral("The PNG file could not be written: ") + png_saved.error();
            return;
        }
    }
    outcome.files.png = paths.png;
    // The PDF comes from the PNG file as written, not from the page in memory.
    const Status pdf_saved = [&]() -> Status {
        const BoundedRead png_file = read_regular_file(paths.png, kRecordsFileLimit);
        PdfAhead ahead = pdf_ahead.get();
        if (!png_file.read)
            return Failure { png_file.error };
        const Result<QByteArray> pdf
            = std::move(ahead.parts).finish(png_file.bytes, ahead.contents);
        return pdf ? create_file_exclusively(paths.pdf, *pdf) : Failure { pdf.error() };
    }();
    if (!pdf_saved) {
        outcome.reason = QStringLiteral("The PDF file could not be written: ") + pdf_saved.error()
            + QStringLiteral("\nThe PNG was saved to:\n") + paths.png;
        return;
    }
    outcome.files.pdf = paths.pdf;

    const HistoryAppended appended = commit_history_append(std::move(history));
    if (!appended.ok()) {
        // The documents exist; say so, so that nobody generates the same receipt twice.
        outcome.reason = QStringLiteral("The receipt history could not be updated: ")
            + appended.error + QStringLiteral("\nThe PNG and PDF were saved to:\n") + paths.png
            + QStringLiteral("\n") + paths.pdf;
        return;
    }
    outcome.kept_history = appended.kept;
    outcome.kind = Kind::generated;
}

} // namespace

HistoryRecord history_record_of(const ReceiptForm &form, const QString &document_number,
    const OutputPaths &files, const QDateTime &when)
{
    HistoryRecord record;
    record.generated_at = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    record.invoice_number = document_number;
    record.document_type = form.header.document_type.trimmed().toUpper();
    record.template_name = form.template_name.trimmed();
    record.currency_name = form.currency_name.trimmed();
    record.currency_symbol = currency_info_for(record.currency_name).symbol;
    record.customer_name = normalize_name_case(form.customer.name);
    record.invoice_date = form.header.date.toString(QStringLiteral("dd/MM/yyyy"));
    record.subtotal = text_or(form.totals.subtotal, QStringLiteral("0.00"));
    record.vat_percent = text_or(form.totals.vat_percent, QStringLiteral("0"));
    record.vat_amount = text_or(form.totals.vat_amount, QStringLiteral("0.00"));
    record.gross_total = text_or(form.totals.gross_total, QStringLiteral("0.00"));
    record.image_path = files.png;
    record.pdf_path = files.pdf;
    return record;
}

GenerationOutcome generate_document(const ReceiptForm &form, const QDateTime &now,
    const GenerationPlaces &places, PageLogoCache &logos,
    const ConfirmDuplicateNumber &confirm_duplicate)
{
    GenerationOutcome outcome;
    try {
        QString number = form.header.number.trimmed();
        if (number.isEmpty()) {
            const DocumentNumberResult drawn = draw_next_document_number(
                places.data_folder, form.header.document_type.trimmed());
            if (!drawn.ok()) {
                outcome.kind = Kind::number_not_drawn;
                outcome.counter_error = drawn.error;
                return outcome;
            }
            number = outcome.drawn_number = drawn.number;
        }

        const ReceiptPageData page = page_data_of(form, number);
        if (const std::optional<Kind> missing = missing_field(page)) {
            outcome.kind = *missing;
            return outcome;
        }
        QString problem = unusable_number_problem(form.items);
        if (problem.isEmpty())
            problem = unusable_vat_problem(form.totals.vat_percent);
        if (!problem.isEmpty()) {
            outcome.kind = Kind::unusable_number;
            outcome.reason = std::move(problem);
            return outcome;
        }
        if (outcome.drawn_number.isEmpty()
            && !may_issue_number(form, number, places.history_file, confirm_duplicate)) {
            outcome.kind = Kind::duplicate_declined;
            return outcome;
        }
        write_document(outcome, form, page, now, places, logos);
    } catch (const std::exception &e) {
        outcome.kind = Kind::failed;
        outcome.reason = QString::fromLocal8Bit(e.what());
    }
    return outcome;
}
