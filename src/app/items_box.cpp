// The items box: the grid, its arithmetic and the totals under it, in the chosen currency.

#include "app/receipt_app.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <vector>

#include "app/form_binding.h"
#include "app/form_widgets.h"
#include "app/receipt_table_delegate.h"
#include "model/amount_words.h"
#include "model/money_text.h"
#include "model/totals.h"

namespace {

QString cell_text(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// Before the selector is built the default currency stands in. Afterwards the shown text is
// returned trimmed, which is empty when no entry is selected.
QString ReceiptApp::get_selected_currency_name() const
{
    if (!currency_selector_input)
        return kDefaultCurrencyName;
    return currency_selector_input->currentText().trimmed();
}

// Looks the currency up anew at each call, so the symbols and the words follow the selector
// without any copy that would have to be kept in step.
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
    // The leading :: reaches the free function. Without it the member of the same name would hide
    // it, and the call with two arguments would not compile.
    return ::amount_to_words(amount, get_currency_info());
}

// A changed quantity or rate recalculates the amount of its row and then the totals. A changed
// description or amount only refreshes the totals, so an amount typed by hand stays until the
// quantity or rate of that row changes.
void ReceiptApp::on_table_item_changed(QTableWidgetItem *item)
{
    // show_grid_rows holds the same flag while it fills the grid, so stored amounts are not
    // recalculated cell by cell.
    if (updating_table || !item || item->tableWidget() != items_table)
        return;
    const int row = item->row();
    const int column = item->column();
    // Typing 3 in column 0 of a row whose rate is 200 passes "3" and "200" on, and the resulting
    // text goes into column 3.
    if (column == 0 || column == 2) {
        const QString amount
            = row_amount_text(cell_text(items_table, row, 0), cell_text(items_table, row, 2));
        // Putting the new cell in notifies a change, which the flag swallows.
        const QScopedValueRollback<bool> guard(updating_table, true);
        // setItem deletes the item it replaces. That is the one in column 3, so the changed item
        // in column 0 or 2 stays valid.
        items_table->setItem(row, 3, create_table_item(amount));
    }
    update_totals();
}

QTableWidgetItem *ReceiptApp::create_table_item(const QString &text) const
{
    return new QTableWidgetItem(text); // owned by the grid once put into it
}

// Adds up the amount column as it stands rather than quantity times rate, so amounts typed by hand
// count. It writes only to fields outside the grid and so does not set off the grid's change
// handler.
void ReceiptApp::update_totals()
{
    // The fields are built in separate steps, and until all six exist there is nothing to compute
    // from or to show.
    if (!items_table || !vat_percent_input || !subtotal_input || !vat_amount_input
        || !gross_total_input || !amount_words_input)
        return;
    std::vector<QString> amounts;
    amounts.reserve(static_cast<size_t>(items_table->rowCount()));
    for (int row = 0; row < items_table->rowCount(); ++row)
        amounts.push_back(cell_text(items_table, row, 3));

    const Totals totals = compute_totals(amounts, vat_percent_input->text());
    subtotal_input->setText(format_currency(totals.subtotal));
    vat_amount_input->setText(format_currency(totals.vat_amount));
    gross_total_input->setText(format_currency(totals.gross_total));
    amount_words_input->setPlainText(amount_to_words(totals.gross_total));
}

// Unlike read_grid_rows, this drops the rows that do not count as filled, so positions in the
// result need not match grid rows.
std::vector<ItemRow> ReceiptApp::collect_items() const
{
    return filled_rows(read_grid_rows(items_table));
}

QWidget *ReceiptApp::build_items_box()
{
    auto *box = new QGroupBox(QStringLiteral("Goods / Services"));
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(10);

    // This row count is the upper limit for show_grid_rows, and the four columns must agree with
    // the order used in form_binding.cpp.
    items_table = new QTableWidget(8, 4, box);
    items_table->setHorizontalHeaderLabels({ QStringLiteral("Qty"), QStringLiteral("Description"),
        QStringLiteral("Rate"), QStringLiteral("Amount") });
    QHeaderView *header = items_table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    header->setStretchLastSection(false);
    style_table();
    connect(items_table, &QTableWidget::itemChanged, this, &ReceiptApp::on_table_item_changed);
    layout->addWidget(items_table);
    return box;
}

// Needs items_table with its rows already in place, since heights are set row by row; a row added
// later would get the default height.
void ReceiptApp::style_table()
{
    items_table->setFont(QFont(QStringLiteral("Segoe UI"), 10));
    items_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    items_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing on a selected cell does not open the editor; it takes a double click, the platform's
    // edit key or a click on a cell already selected.
    items_table->setEditTriggers(QAbstractItemView::DoubleClicked
        | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    items_table->setShowGrid(true);
    items_table->setAlternatingRowColors(false);
    items_table->setWordWrap(false);
    items_table->setCornerButtonEnabled(false);
    items_table->verticalHeader()->setVisible(false);
    items_table->horizontalHeader()->setMinimumHeight(42);
    items_table->setMinimumHeight(400);
    for (int row = 0; row < items_table->rowCount(); ++row)
        items_table->setRowHeight(row, 38);
    items_table->setStyleSheet(QStringLiteral(
        "QTableWidget::item { padding: 6px; }"
        "QTableWidget::item:selected { background-color: #dbeafe; color: #0f172a; }"));
    items_table->setItemDelegate(new ReceiptTableDelegate(items_table));
}

QWidget *ReceiptApp::build_totals_box()
{
    auto *box = new QGroupBox(QStringLiteral("Totals"));
    auto *grid = form_grid();
    box->setLayout(grid);

    // The initial "0" is set before the signal is connected, so it does not call update_totals
    // while the other total fields are still unbuilt.
    vat_percent_input = new QLineEdit(QStringLiteral("0"), box);
    connect(vat_percent_input, &QLineEdit::textChanged, this, &ReceiptApp::update_totals);
    subtotal_input = new QLineEdit(box);
    // Read-only stops typing but not setText, so update_totals and show_form can still write here.
    subtotal_input->setReadOnly(true);
    vat_amount_input = new QLineEdit(box);
    vat_amount_input->setReadOnly(true);
    gross_total_input = new QLineEdit(box);
    gross_total_input->setReadOnly(true);

    // Two label and field pairs share each row, which add_row cannot lay out because it only uses
    // columns 0 and 1.
    grid->addWidget(new QLabel(QStringLiteral("VAT %"), box), 0, 0);
    grid->addWidget(vat_percent_input, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Subtotal"), box), 0, 2);
    grid->addWidget(subtotal_input, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("VAT Amount"), box), 1, 0);
    grid->addWidget(vat_amount_input, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Gross Total"), box), 1, 2);
    grid->addWidget(gross_total_input, 1, 3);
    return box;
}
