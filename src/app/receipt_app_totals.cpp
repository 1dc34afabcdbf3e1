/*
 * Keeps the totals in step with the item grid. A changed cell may rewrite its row's amount; the
 * amounts of all rows then go with the VAT percentage into compute_totals, whose results fill the
 * total fields and the amount in words. The flag updating_table stops the grid's notification
 * about a cell written here from starting the same work again. Drawing a document number and
 * explaining a counter failure are also handled here.
 */
#include "app/receipt_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTextEdit>

#include <vector>

#include "app/form_binding.h"
#include "model/amount_words.h"
#include "model/document_number.h"
#include "model/money_text.h"
#include "model/totals.h"

namespace {

QString cell_text(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    // The grid has no item for a cell that was never filled; it reads as empty text.
    return item ? item->text() : QString();
}

QString counter_problem_text(const CounterError &error)
{
    const QString file = QDir::toNativeSeparators(error.file_path);
    // Each kind of failure sets its own next step, which closes the message after the file and the
    // reason.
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

} // namespace

QString ReceiptApp::get_selected_currency_name() const
{
    // Before the selector is built the default name is used, so the currency methods below already
    // work then.
    if (!currency_selector_input)
        return kDefaultCurrencyName;
    return currency_selector_input->currentText().trimmed();
}

const CurrencyInfo &ReceiptApp::get_currency_info() const
{
    return currency_info_for(get_selected_currency_name());
}

QString ReceiptApp::get_currency_symbol() const
{
    return get_currency_info().symbol;
}

QString ReceiptApp::get_currency_minor_symbol() const
{
    return get_currency_info().minor_symbol;
}

QString ReceiptApp::amount_to_words(double amount) const
{
    // The :: is needed to reach the free function, as the plain name would find this method.
    return ::amount_to_words(amount, get_currency_info());
}

void ReceiptApp::on_table_item_changed(QTableWidgetItem *item)
{
    // Ignores changes made while the flag is set, a null item and an item that belongs to another
    // table or to none.
    if (updating_table || !item || item->tableWidget() != items_table)
        return;
    const int row = item->row();
    const int column = item->column();
    // An edit in column 0 or 2 rewrites column 3. An edit in column 3 itself keeps what was typed
    // and only refreshes the totals.
    if (column == 0 || column == 2) {
        const QString amount
            = row_amount_text(cell_text(items_table, row, 0), cell_text(items_table, row, 2));
        // Putting the new cell in notifies a change, which the flag swallows.
        const QScopedValueRollback<bool> guard(updating_table, true);
        // setItem deletes the item that was in the cell before. The changed item sits in column 0
        // or 2, so it is not affected.
        items_table->setItem(row, 3, create_table_item(amount));
    }
    // Runs once per edit: the nested notification for column 3 has already returned at the top.
    update_totals();
}

QTableWidgetItem *ReceiptApp::create_table_item(const QString &text) const
{
    return new QTableWidgetItem(text); // owned by the grid once put into it
}

void ReceiptApp::update_totals()
{
    // A call while the form is still being built does nothing until every field used below exists.
    if (!items_table || !vat_percent_input || !subtotal_input || !vat_amount_input
        || !gross_total_input || !amount_words_input)
        return;
    std::vector<QString> amounts;
    amounts.reserve(static_cast<size_t>(items_table->rowCount()));
    // Reads the amounts as they stand in column 3, which is why on_table_item_changed writes that
    // cell before it asks for totals. A row without an amount contributes an empty text.
    for (int row = 0; row < items_table->rowCount(); ++row)
        amounts.push_back(cell_text(items_table, row, 3));

    const Totals totals = compute_totals(amounts, vat_percent_input->text());
    subtotal_input->setText(format_currency(totals.subtotal));
    vat_amount_input->setText(format_currency(totals.vat_amount));
    gross_total_input->setText(format_currency(totals.gross_total));
    // Takes the number itself, so the words do not depend on how the field above formats it.
    amount_words_input->setPlainText(amount_to_words(totals.gross_total));
}

std::vector<ItemRow> ReceiptApp::collect_items() const
{
    return filled_rows(read_grid_rows(items_table));
}

void ReceiptApp::clear_form()
{
    clear_form_fields(*this);
    // Only the remembered paths are dropped; the generated files stay on disk.
    last_generated_image_path.clear();
    last_generated_pdf_path.clear();
    update_live_preview();
    prompter().information(
        this, QStringLiteral("Cleared"), QStringLiteral("Form has been cleared."));
}

std::optional<QString> ReceiptApp::get_next_invoice_number()
{
    // The selector's text decides which document type the number is drawn for; without a selector
    // it is empty.
    const QString document_type
        = document_type_input ? document_type_input->currentText().trimmed() : QString();
    const DocumentNumberResult result = draw_next_document_number(data_folder, document_type);
    if (!result.ok()) {
        // The user is told here, so a caller that receives no number can stop without a message of
        // its own.
        tell_counter_problem(*result.error);
        return std::nullopt;
    }
    return result.number;
}

void ReceiptApp::tell_counter_problem(const CounterError &error)
{
    prompter().critical(this, QStringLiteral("Document Number Error"), counter_problem_text(error));
}
