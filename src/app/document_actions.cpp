// The document actions: generate, preview, reopen, clear, the next number and the history.

#include "app/receipt_app.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include "app/form_binding.h"
#include "app/kept_file_notice.h"
#include "app/receipt_history_dialog.h"
#include "app/receipt_preview_dialog.h"
#include "render/receipt_page.h"
#include "storage/counter_file.h"
#include "storage/history.h"
#include "workflow/export_history.h"
#include "workflow/generation.h"
#include "workflow/reopen_document.h"

namespace {

using Kind = GenerationOutcome::Kind;

// Builds the message from the file, the reason and advice that fits the kind of error. The
// sentence that the file has not been changed goes out with every kind, so a new kind must keep it
// true and needs its own advice, which would otherwise be empty.
QString counter_problem_text(const CounterError &error)
{
    const QString file = QDir::toNativeSeparators(error.file_path);
    QString advice;
    switch (error.kind) {
    case CounterError::Kind::NotANumber:
        advice
            = QStringLiteral("Open the file in a text editor and put the next number to use in it "
                             "(for example 1), then generate again.");
        break;
    case CounterError::Kind::CannotRead:
        advice = QStringLiteral("Check that the file can be opened, then generate again.");
        break;
    case CounterError::Kind::CannotWrite:
        advice
            = QStringLiteral("Check that the data folder can be written to, then generate again.");
        break;
    }
    return QStringLiteral("The next document number could not be taken from the counter file\n")
        + file + QStringLiteral("\n\n") + error.reason
        + QStringLiteral("\n\nThe file has not been changed. ") + advice;
}

// Both members point to string literals, which last as long as the program. They are converted as
// Latin-1 when shown, so the texts must stay within that character set.
struct Warning {
    const char *title;
    const char *text;
};

// The warnings of a form that cannot go out yet; nothing has been written.
std::optional<Warning> form_warning(Kind kind)
{
    switch (kind) {
    case Kind::missing_business_name:
        return Warning { "Missing Field", "Please enter business name." };
    case Kind::missing_customer_name:
        return Warning { "Missing Field", "Please enter customer name." };
    case Kind::missing_items:
        return Warning { "Missing Items", "Please enter at least one item in the table." };
    default:
        // Not a form problem; tell_generation then goes on to its own switch.
        return std::nullopt;
    }
}

// The earlier document named as the history stores it, so the user can tell which one it was.
QString duplicate_number_question(const QString &number, const HistoryRecord &earlier)
{
    // Passing the five texts in one call replaces the markers in a single pass, so a customer name
    // that happens to contain %4 is shown as it is. The symbol and the total are joined without a
    // space: "$" and "250.00" appear as ($250.00).
    return QStringLiteral("%1 was already issued on %2 to %3 (%4%5). Generate another document "
                          "with the same number?")
        .arg(number, earlier.invoice_date, earlier.customer_name, earlier.currency_symbol,
            earlier.gross_total);
}

} // namespace

// Collects what the workflow needs, lets generate_document do the work, then carries the outcome
// back into the form. The user hears of the result last, once the fields and the remembered paths
// are up to date.
void ReceiptApp::generate_receipt()
{
    // Made on the first generation and kept for the later ones.
    if (!page_logo_cache_)
        page_logo_cache_ = std::make_shared<PageLogoCache>();
    // The workflow asks its question through this function, which keeps message boxes out of it.
    // The answer decides whether a number that is already in the history may be used again.
    const auto confirm_duplicate = [this](const QString &number, const HistoryRecord &earlier) {
        return prompter().question(this, QStringLiteral("Duplicate Document Number"),
            duplicate_number_question(number, earlier));
    };
    const GenerationOutcome outcome = generate_document(read_form(*this), clock().now(),
        { output_folder, data_folder, history_file }, *page_logo_cache_, confirm_duplicate);
    // Does not depend on success: a number drawn from the counter is shown even if a later step
    // failed, so the user can see which one was taken.
    if (!outcome.drawn_number.isEmpty())
        invoice_number_input->setText(outcome.drawn_number);
    // Without a new PDF the earlier paths stay, so the preview still opens the last document that
    // was made.
    if (!outcome.files.pdf.isEmpty()) {
        last_generated_image_path = outcome.files.png;
        last_generated_pdf_path = outcome.files.pdf;
    }
    tell_generation(outcome);
}

// Form warnings come first, and the switch deals with the remaining kinds. A kind added to the
// workflow without a case here ends up in the default branch and is reported as a generation error
// with its reason.
void ReceiptApp::tell_generation(const GenerationOutcome &outcome)
{
    if (const std::optional<Warning> warning = form_warning(outcome.kind)) {
        prompter().warning(
            this, QString::fromLatin1(warning->title), QString::fromLatin1(warning->text));
        return;
    }
    switch (outcome.kind) {
    case Kind::generated:
        prompter().information(this, QStringLiteral("Success"),
            QStringLiteral("Receipt generated successfully.\n\nPNG saved to:\n") + outcome.files.png
                + QStringLiteral("\n\nPDF saved to:\n") + outcome.files.pdf);
        tell_kept_copy(prompter(), this, history_file, outcome.kept_history.path);
        return;
    case Kind::number_not_drawn:
        // Relies on the workflow setting the counter error whenever it reports this kind; the
        // optional is not tested before it is read.
        tell_counter_problem(*outcome.counter_error);
        return;
    case Kind::unusable_number:
        prompter().warning(this, QStringLiteral("Invalid Number"), outcome.reason);
        return;
    case Kind::duplicate_declined:
        return; // the user's own answer; nothing more to say
    default:
        prompter().critical(this, QStringLiteral("Generation Error"),
            QStringLiteral("Could not generate receipt.\n") + outcome.reason);
        return;
    }
}

void ReceiptApp::preview_receipt()
{
    // The remembered picture may have been moved or deleted since it was generated, so a stored
    // path alone is not enough.
    if (last_generated_image_path.isEmpty() || !QFileInfo(last_generated_image_path).isFile()) {
        prompter().information(this, QStringLiteral("No Preview Available"),
            QStringLiteral("No generated receipt found yet. Please generate a receipt first."));
        return;
    }
    ReceiptPreviewDialog dialog(last_generated_image_path, this);
    dialog.exec();
}

void ReceiptApp::view_receipt_history()
{
    const HistoryText history = read_history_text(history_file);
    switch (history.status) {
    case HistoryText::Status::missing:
        prompter().information(
            this, QStringLiteral("No History"), QStringLiteral("No receipt history found yet."));
        return;
    case HistoryText::Status::empty:
        prompter().information(
            this, QStringLiteral("No History"), QStringLiteral("Receipt history is empty."));
        return;
    case HistoryText::Status::failed:
        prompter().critical(this, QStringLiteral("History Error"),
            QStringLiteral("Could not open receipt history.\n") + history.error);
        return;
    // The one status that leads on to the dialog; the others have reported and returned.
    case HistoryText::Status::ok:
        break;
    }
    ReceiptHistoryDialog dialog(history.text, this);
    // The lambda holds a reference to a local dialog. This works because exec() returns after the
    // dialog has closed, and the connection goes away with the dialog's button.
    connect(dialog.export_csv_btn, &QPushButton::clicked, this,
        [this, &dialog] { export_receipt_history(&dialog); });
    dialog.exec();
}

// The message boxes take the history dialog as their parent, so they open above it and not behind
// it. The export works from the history file, not from the text on display.
void ReceiptApp::export_receipt_history(QWidget *dialog)
{
    const QString path = prompter().save_file(dialog, QStringLiteral("Export CSV"),
        QDir(output_folder).filePath(QStringLiteral("receipt_history.csv")),
        QStringLiteral("CSV Files (*.csv)"));
    // An empty path means that the user cancelled.
    if (path.isEmpty())
        return;
    if (const Status exported = export_history_csv(history_file, path); !exported) {
        prompter().critical(dialog, QStringLiteral("Export Error"),
            QStringLiteral("Could not export receipt history.\n") + exported.error());
        return;
    }
    prompter().information(dialog, QStringLiteral("Export Complete"),
        QStringLiteral("Receipt history exported to:\n") + QDir::toNativeSeparators(path));
}

void ReceiptApp::open_document()
{
    const QString path = prompter().open_file(this, QStringLiteral("Open Document"), output_folder,
        QStringLiteral("PDF Documents (*.pdf)"));
    if (path.isEmpty())
        return;
    const Result<ReceiptForm> draft = reopen_document(path, clock().now().date());
    if (!draft) {
        prompter().warning(this, QStringLiteral("Open Document Error"),
            QStringLiteral("Could not open document.\n") + draft.error());
        return;
    }
    // Reached once the document has been read successfully, so a file that cannot be reopened
    // leaves the current form untouched.
    show_form(*this, *draft);
}

void ReceiptApp::clear_form()
{
    clear_form_fields(*this, clock().now().date());
    // Forgetting the paths makes the preview report that there is no receipt until the next
    // generation. The generated files themselves stay on disk.
    last_generated_image_path.clear();
    last_generated_pdf_path.clear();
    update_live_preview();
    prompter().information(
        this, QStringLiteral("Cleared"), QStringLiteral("Form has been cleared."));
}

// No value means that the number could not be drawn and that the user has already been told, so a
// caller should not report it again. A form without a document type selector passes an empty type.
std::optional<QString> ReceiptApp::get_next_invoice_number()
{
    const QString document_type
        = document_type_input ? document_type_input->currentText().trimmed() : QString();
    const DocumentNumberResult result = draw_next_document_number(data_folder, document_type);
    if (!result.ok()) {
        tell_counter_problem(*result.error);
        return std::nullopt;
    }
    return result.number;
}

void ReceiptApp::tell_counter_problem(const CounterError &error)
{
    prompter().critical(this, QStringLiteral("Document Number Error"), counter_problem_text(error));
}
