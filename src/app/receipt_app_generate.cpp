// "Generate Receipt" and "Preview Receipt".

#include "app/receipt_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTextEdit>

#include <cmath>
#include <exception>

#include "app/kept_file_notice.h"
#include "app/receipt_preview_dialog.h"
#include "model/casing.h"
#include "model/number_reading.h"
#include "render/pdf_writer.h"
#include "render/png_writer.h"
#include "render/receipt_page.h"
#include "storage/folders.h"
#include "storage/history.h"

namespace {

// Title of the dialogs for failed runs. The warnings about missing or unusable input have titles
// of their own.
const QString kFailureTitle = QStringLiteral("Generation Error");

// What one generation takes from the form besides the page itself.
struct GenerationForm {
    ReceiptPageData page;
    // The page carries the style looked up from this name, while the history record needs the name
    // itself. The currency name below is kept for the same reason, next to the page's symbol.
    QString template_name;
    QString currency_name;
    QString invoice_date; // "dd/MM/yyyy"
};

// Notes as page lines: split at every kind of line break, trimmed, blank lines dropped.
QStringList note_lines_of(const QString &text)
{
    // The CR LF pair comes first so that it counts as one break. As an example, "Paid\r\n\r\n
    // Thanks " splits into "Paid", an empty piece and "  Thanks ", and ends up as the two lines
    // "Paid" and "Thanks". Being static, the pattern is built once and then reused.
    static const QRegularExpression line_break(
        QStringLiteral("\r\n|[\n\r\v\f\x1c\x1d\x1e\u0085\u2028\u2029]"));
    QStringList lines;
    for (const QString &line : text.split(line_break)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines;
}

QString cell_text(const QTableWidget *table, int row, int column)
{
    // A cell that was never filled has no item, so a null pointer here is ordinary and reads as
    // empty text.
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}

// A rate or amount that reads as infinity or not-a-number has no whole-number or money form
// to draw; found before anything is written, and named by the grid row the user sees.
QString unusable_number_problem(const QTableWidget *table)
{
    if (!table)
        return {};
    const struct {
        int column;
        const char *name;
    } checked[] = { { 2, "rate" }, { 3, "amount" } };
    // Goes row by row, rate before amount, and stops at the first problem, so the user is told of
    // one cell at a time. An empty result means that no problem was found.
    for (int row = 0; row < table->rowCount(); ++row) {
        for (const auto &cell : checked) {
            const QString text = cell_text(table, row, cell.column);
            // Blank cells are skipped, so unused rows of the table do not count as problems.
            if (!text.isEmpty() && !std::isfinite(parse_float(text))) {
                // The row is counted from 1 for the user, so index 2 is reported as row 3. The
                // typed text is filled in last, so a "%1" or "%2" inside it cannot be mistaken for
                // a placeholder by a later arg call.
                return QStringLiteral("The %1 in row %2 of the item table (%3) is not a usable "
                                      "number.\nPlease correct it and generate the receipt again.")
                    .arg(QLatin1String(cell.name))
                    .arg(row + 1)
                    .arg(text);
            }
        }
    }
    return {};
}

// The two files of one receipt share a folder and a base name and differ only in the extension.
struct OutputPaths {
    QString png;
    QString pdf;
};

// receipt_<stamp>.png/.pdf, or receipt_<stamp>_2 and so on when a document of that second
// already exists, so an earlier document is never replaced.
OutputPaths free_output_paths(const QString &folder, const QString &stamp)
{
    // The first try has no suffix and the second gets "_2". For the stamp 20240305_140709, an
    // existing receipt_20240305_140709.pdf is enough to move both files on to
    // receipt_20240305_140709_2, so a PNG never ends up beside the PDF of another receipt. The
    // loop ends at the first pair with both names free.
    for (int n = 1;; ++n) {
        const QString base = QStringLiteral("receipt_") + stamp
            + (n == 1 ? QString() : QStringLiteral("_") + QString::number(n));
        OutputPaths paths { join_path(folder, base + QStringLiteral(".png")),
            join_path(folder, base + QStringLiteral(".pdf")) };
        if (!QFileInfo::exists(paths.png) && !QFileInfo::exists(paths.pdf))
            return paths;
    }
}

// Only a truly empty text is replaced; the text is not trimmed first.
QString text_or(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

} // namespace

// Works in one pass: read the form, settle the document number, check the input, draw the page,
// write the PNG, make the PDF from it and append to the history. Each step returns early after
// telling the user, so a later step can rely on the earlier ones. Neither output file is written
// before the checks have passed.
void ReceiptApp::generate_receipt()
{
    // Only shows the message. Each caller has to return by itself afterwards.
    const auto fail = [this](const QString &reason) {
        prompter().critical(
            this, kFailureTitle, QStringLiteral("Could not generate receipt.\n") + reason);
    };
    // This runs from a button click, and Qt does not support exceptions passing through its event
    // loop. Anything derived from std::exception is therefore turned into a dialog here.
    try {
        GenerationForm form;
        ReceiptPageData &page = form.page;
        page.business_name = business_name_input->text().trimmed();
        page.tagline = tagline_input->text().trimmed();
        page.address = address_input->text().trimmed();
        page.email = email_input->text().trimmed();
        page.phone = phone_input->text().trimmed();
        page.tin = tin_input->text().trimmed();
        page.cac_number = cac_input->text().trimmed();
        page.website = website_input->text().trimmed();
        page.business_header_line = business_header_line_input->text().trimmed();
        page.logo_path = logo_path;
        form.template_name = template_selector_input->currentText().trimmed();
        page.style = get_template_style(form.template_name);
        page.currency_symbol = get_currency_info().symbol;
        form.currency_name = get_selected_currency_name();
        page.minor_symbol = get_currency_minor_symbol();
        page.document_type = document_type_input->currentText().trimmed().toUpper();
        page.customer_name = normalize_name_case(customer_name_input->text());

        // Drawn before the checks: a number taken for an attempt that then fails a check stays
        // in the field, and the next attempt uses it without drawing another.
        page.document_number = invoice_number_input->text().trimmed();
        if (page.document_number.isEmpty()) {
            // An empty optional means that no number could be drawn, which is different from an
            // empty string.
            const std::optional<QString> drawn = get_next_invoice_number();
            if (!drawn)
                return; // the user has been told why
            page.document_number = *drawn;
            invoice_number_input->setText(page.document_number);
        }

        const QDate date = date_input->date();
        // Upper-case MM is the month, where mm would be minutes. For 5 March 2024 this gives
        // "05/03/2024", and the page gets the parts "05", "03" and "2024", leading zeros included.
        form.invoice_date = date.toString(QStringLiteral("dd/MM/yyyy"));
        page.day = date.toString(QStringLiteral("dd"));
        page.month = date.toString(QStringLiteral("MM"));
        page.year = date.toString(QStringLiteral("yyyy"));
        page.amount_in_words = amount_words_input->toPlainText().trimmed();
        page.account_name = account_name_input->text().trimmed();
        page.account_number = account_number_input->text().trimmed();
        page.bank_name = bank_name_input->text().trimmed();
        // The details need both the tick and something to show. Ticked with only a bank name, this
        // is true; ticked with three fields that are blank after trimming, it is false.
        page.show_payment_details = show_payment_details_checkbox->isChecked()
            && !(page.account_name.isEmpty() && page.account_number.isEmpty()
                && page.bank_name.isEmpty());
        page.note_lines = note_lines_of(receipt_notes_input->toPlainText());

        // The checks use the trimmed and normalized values, so a name made of spaces counts as
        // missing. The first failed check ends the run with a single message.
        if (page.business_name.isEmpty()) {
            prompter().warning(this, QStringLiteral("Missing Field"),
                QStringLiteral("Please enter business name."));
            return;
        }
        if (page.customer_name.isEmpty()) {
            prompter().warning(this, QStringLiteral("Missing Field"),
                QStringLiteral("Please enter customer name."));
            return;
        }
        page.items = collect_items();
        if (page.items.empty()) {
            prompter().warning(this, QStringLiteral("Missing Items"),
                QStringLiteral("Please enter at least one item in the table."));
            return;
        }
        if (const QString problem = unusable_number_problem(items_table); !problem.isEmpty()) {
            prompter().warning(this, QStringLiteral("Invalid Number"), problem);
            return;
        }

        // The totals as the form last computed them; they are not recomputed from the rows.
        page.subtotal = parse_float(subtotal_input->text());
        page.vat_amount = parse_float(vat_amount_input->text());
        page.gross_total = parse_float(gross_total_input->text());
        page.vat_percent = parse_float(vat_percent_input->text());

        // Created by the first generation that gets this far and kept in the member, so later
        // generations use the same cache object.
        if (!page_logo_cache_)
            page_logo_cache_ = std::make_shared<PageLogoCache>();
        // The page is drawn before a save folder is asked for, so an exception while drawing
        // leaves no output file behind.
        const Canvas canvas = draw_receipt_page(page, page_logo_cache_->logos_for(page.logo_path));

        // The stamp is precise only to the second: 14:07:09 on 5 March 2024 becomes
        // "20240305_140709". Two receipts within one second share it, which free_output_paths
        // resolves.
        const QString stamp = clock().now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
        const QString folder = get_receipt_save_folder();
        if (folder.isEmpty()) {
            // An empty folder path says that something failed but not what. Making the dated
            // folder again serves to get the error text; if it works this time, a general message
            // is shown and the run still ends.
            const FolderResult made = make_dated_receipt_folder(output_folder, clock().now());
            fail(made.ok() ? QStringLiteral("The receipt folder could not be created.")
                           : made.error);
            return;
        }
        const OutputPaths paths = free_output_paths(folder, stamp);

        if (const OutputFileResult png = write_png_rgb(paths.png, canvas.image()); !png.ok()) {
            fail(QStringLiteral("The PNG file could not be written: ") + png.error);
            return;
        }
        // Made from the PNG file as written, not from the page in memory.
        if (const OutputFileResult pdf = save_image_as_pdf(paths.png, paths.pdf); !pdf.ok()) {
            // The PNG is complete at this point and stays on disk, so the message tells the user
            // where to find it.
            fail(QStringLiteral("The PDF file could not be written: ") + pdf.error
                + QStringLiteral("\nThe PNG was saved to:\n") + paths.png);
            return;
        }
        // Set only once both files exist, so a run that failed earlier leaves the previous receipt
        // as the last one. They are set before the history is touched, so preview_receipt can open
        // the new receipt even if the history update fails.
        last_generated_image_path = paths.png;
        last_generated_pdf_path = paths.pdf;

        HistoryRecord record;
        // A fresh reading of the clock, so the recorded time can be a little later than the stamp
        // in the file names.
        const QDateTime now = clock().now();
        record.generated_at = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        record.invoice_number = page.document_number;
        record.document_type = page.document_type;
        record.template_name = form.template_name;
        record.currency_name = form.currency_name;
        record.currency_symbol = page.currency_symbol;
        record.customer_name = page.customer_name;
        record.invoice_date = form.invoice_date;
        // The history keeps the totals as the form shows them, not the parsed numbers drawn on the
        // page. A blank VAT percentage is recorded as "0" and blank amounts as "0.00".
        record.subtotal = text_or(subtotal_input->text(), QStringLiteral("0.00"));
        record.vat_percent = text_or(vat_percent_input->text(), QStringLiteral("0"));
        record.vat_amount = text_or(vat_amount_input->text(), QStringLiteral("0.00"));
        record.gross_total = text_or(gross_total_input->text(), QStringLiteral("0.00"));
        record.image_path = paths.png;
        record.pdf_path = paths.pdf;
        const HistoryAppended appended = append_history_record(history_file, record, now);
        if (!appended.ok()) {
            // The documents exist; say so, so that nobody generates the same receipt twice.
            fail(QStringLiteral("The receipt history could not be updated: ") + appended.error
                + QStringLiteral("\nThe PNG and PDF were saved to:\n") + paths.png
                + QStringLiteral("\n") + paths.pdf);
            return;
        }

        prompter().information(this, QStringLiteral("Success"),
            QStringLiteral("Receipt generated successfully.\n\nPNG saved to:\n") + paths.png
                + QStringLiteral("\n\nPDF saved to:\n") + paths.pdf);
        tell_kept_copy(prompter(), this, history_file, appended.kept.path);
    } catch (const std::exception &e) {
        fail(QString::fromLocal8Bit(e.what()));
    }
}

void ReceiptApp::preview_receipt()
{
    // The remembered file may have been moved or deleted since it was written, so a non-empty path
    // alone is not enough.
    if (last_generated_image_path.isEmpty() || !QFileInfo(last_generated_image_path).isFile()) {
        prompter().information(this, QStringLiteral("No Preview Available"),
            QStringLiteral("No generated receipt found yet. Please generate a receipt first."));
        return;
    }
    // exec returns only when the dialog is closed, so the dialog can live on the stack.
    ReceiptPreviewDialog dialog(last_generated_image_path, this);
    dialog.exec();
}
