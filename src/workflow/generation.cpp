#include "workflow/generation.h"

#include <exception>
#include <functional>
#include <future>

#include "model/casing.h"
#include "model/currency.h"
#include "render/page_worker.h"
#include "render/pdf_writer.h"
#include "render/png_writer.h"
#include "render/receipt_page.h"
#include "storage/atomic_file.h"
#include "storage/background_step.h"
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

// A number drawn from the counter is handed out only once the advanced count is in its file;
// until then the count's save runs beside the checks and the drawing of the page.
class DrawnNumber {
public:
    DrawnNumber() = default;
    explicit DrawnNumber(PendingDocumentNumber pending)
        : pending_(std::move(pending))
    {
    }

    // Not to be handed out before confirmed() says so; empty when none could be drawn.
    QString tentative_number() const { return pending_ ? pending_->tentative_number() : QString(); }

    // Whether the number may go out: true for a typed number, and for a drawn one whose count
    // was saved, which the outcome then carries; otherwise the outcome says why not.
    bool confirmed(GenerationOutcome &outcome)
    {
        if (!pending_)
            return true;
        const DocumentNumberResult &result = pending_->confirm();
        if (!result.ok()) {
            outcome.kind = Kind::number_not_drawn;
            outcome.counter_error = result.error;
            outcome.drawn_number.clear();
            return false;
        }
        outcome.drawn_number = result.number;
        return true;
    }

private:
    std::optional<PendingDocumentNumber> pending_;
};

// The PNG file is written first and read back for the PDF while it is still unnamed; its sync
// to the disk then runs beside the making of the PDF. Neither file takes its name before both
// are whole on the disk and the PNG has its own.
Status save_document_files(QByteArray png, const OutputPaths &paths,
    const std::function<Result<QByteArray>(const QByteArray &png_as_written)> &make_pdf,
    GenerationOutcome &outcome)
{
    Result<NewFile> png_file = NewFile::write(paths.png, png);
    png = QByteArray(); // from here on the file is the picture
    if (!png_file)
        return Failure { QStringLiteral("The PNG file could not be written: ") + png_file.error() };
    // The PDF comes from the PNG file as written, not from the page in memory.
    const BoundedRead png_written = read_regular_file(png_file->written_path(), kRecordsFileLimit);
    Waited<Status> png_named = start_in_background([&png_file] { return png_file->take_name(); });
    const Result<QByteArray> pdf = png_written.read
        ? make_pdf(png_written.bytes)
        : Result<QByteArray>(Failure { png_written.error });
    Result<NewFile> pdf_file = pdf ? NewFile::write(paths.pdf, *pdf) : Failure { pdf.error() };
    const Status pdf_synced = pdf_file ? pdf_file->sync() : Failure { pdf_file.error() };
    if (const Status named = png_named.get(); !named)
        return Failure { QStringLiteral("The PNG file could not be written: ") + named.error() };
    outcome.files.png = paths.png;
    const Status pdf_saved = pdf_synced ? pdf_file->take_name() : pdf_synced;
    if (!pdf_saved)
        return Failure { QStringLiteral("The PDF file could not be written: ") + pdf_saved.error()
            + QStringLiteral("\nThe PNG was saved to:\n") + paths.png };
    outcome.files.pdf = paths.pdf;
    return {};
}

void write_document(GenerationOutcome &outcome, const ReceiptForm &form,
    const ReceiptPageData &page, const QDateTime &now, const GenerationPlaces &places,
    PageLogoCache &logos, DrawnNumber &number)
{
    const FolderResult folder = make_dated_receipt_folder(places.output_folder, now);
    if (!folder.ok()) {
        outcome.reason = folder.error;
        return;
    }
    const OutputPaths paths = free_output_paths(folder.path, now);

    // The history is read and checked before the page is drawn, so that its bytes are let go
    // before the page's are taken; the record is written only once both files exist, but the
    // note that guards its writing goes to the disk while the page is drawn.
    PreparedHistoryAppend history = prepare_history_append(
        places.history_file, history_record_of(form, page.document_number, paths, now), now);
    history.write_note_ahead();

    // The page and its PNG bytes are let go as soon as the file is written. A future left
    // unused is waited for, never detached.
    Waited<PdfAhead> pdf_ahead;
    Result<QByteArray> png = [&] {
        // A logo that is not a regular file, or too large, counts as one that cannot be read.
        const BoundedRead logo = page.logo_path.isEmpty()
            ? BoundedRead {}
            : read_regular_file(page.logo_path, kLogoFileLimit);
        std::vector<DrawnText> texts; // the PDF's text layer
        const Canvas canvas = draw_receipt_page(
            page, logos.logos_for_bytes(logo.read ? logo.bytes : QByteArray()), &texts);
        // The fonts pass to the page worker here: this thread draws nothing more until the
        // text layer is done.
        pdf_ahead = page_worker().run([&, texts = std::move(texts), width = canvas.width(),
                                          height = canvas.height()]() mutable {
            PdfContents contents = document_pdf_contents(form, page, now, std::move(texts));
            PreparedPdf parts(contents, width, height);
            return PdfAhead { std::move(contents), std::move(parts) };
        });
        return encode_png_rgb(canvas.image());
    }();
    if (!number.confirmed(outcome))
        return;
    if (!png) {
        outcome.reason = QStringLiteral("The PNG file could not be written: ") + png.error();
        return;
    }
    const Status saved = save_document_files(
        std::move(*png), paths,
        [&](const QByteArray &png_as_written) {
            PdfAhead ahead = pdf_ahead.get();
            return std::move(ahead.parts).finish(png_as_written, ahead.contents);
        },
        outcome);
    if (!saved) {
        outcome.reason = saved.error();
        return;
    }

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
    DrawnNumber drawn;
    // Whatever comes after, a drawn number belongs in the form once its count is saved.
    const auto finished = [&](std::optional<Kind> kind) {
        if (drawn.confirmed(outcome) && kind)
            outcome.kind = *kind;
        return outcome;
    };
    try {
        QString number = form.header.number.trimmed();
        const bool typed = !number.isEmpty();
        if (!typed) {
            drawn = DrawnNumber(begin_next_document_number(
                places.data_folder, form.header.document_type.trimmed()));
            number = drawn.tentative_number();
            if (number.isEmpty())
                return finished(std::nullopt);
        }

        const ReceiptPageData page = page_data_of(form, number);
        if (const std::optional<Kind> missing = missing_field(page))
            return finished(missing);
        QString problem = unusable_number_problem(form.items);
        if (problem.isEmpty())
            problem = unusable_vat_problem(form.totals.vat_percent);
        if (!problem.isEmpty()) {
            outcome.reason = std::move(problem);
            return finished(Kind::unusable_number);
        }
        if (typed && !may_issue_number(form, number, places.history_file, confirm_duplicate))
            return finished(Kind::duplicate_declined);
        write_document(outcome, form, page, now, places, logos, drawn);
        return finished(std::nullopt);
    } catch (const std::exception &e) {
        finished(std::nullopt);
        outcome.kind = Kind::failed;
        outcome.reason = QString::fromLocal8Bit(e.what());
    }
    return outcome;
}
