// The customer / invoice / payment box, with the saved customers.

#include "app/receipt_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTextEdit>

#include "app/form_widgets.h"
#include "app/kept_file_notice.h"
#include "app/wheel_guard.h"
#include "model/document_number.h"
#include "storage/customers.h"
#include "workflow/customer_changes.h"

namespace {

// This entry always takes row 0 when the selector is filled, which is why load_selected_customer
// and delete_selected_customer treat an index of 0 or less as no choice. Moving it would make them
// skip a real customer.
const QString kNoCustomerEntry = QStringLiteral("Select saved customer");

// A selector entry: the text it shows and the record it carries.
struct CustomerEntry {
    QString text;
    // Borrowed, not owned. The list it points into must stay alive and unchanged until
    // fill_customer_selector returns; after that the selector has its own copy of the record.
    const CustomerListing *customer;
};

// Refills the saved-customer selector without running load_selected_customer: the entries go in
// as one batch, which keeps a search keystroke within a frame even for thousands of customers.
void fill_customer_selector(QComboBox *selector, const std::vector<CustomerEntry> &entries)
{
    // Clearing moves the current index to -1 and the first added entry moves it to 0, and both
    // would be signalled. The blocker silences the selector itself until the function returns; its
    // model still announces the new rows, so the list shows them.
    const QSignalBlocker blocker(selector);
    selector->clear();
    selector->addItem(kNoCustomerEntry);
    // A combo box has a standard item model unless it is given another one. The cast yields null
    // for a different model, and the entries are then added one at a time with the same result.
    if (auto *model = qobject_cast<QStandardItemModel *>(selector->model())) {
        QList<QStandardItem *> items;
        items.reserve(static_cast<qsizetype>(entries.size()));
        for (const CustomerEntry &entry : entries) {
            auto *item = new QStandardItem(entry.text); // owned by the model from appendRows on
            // The user role is where addItem stores its data and where itemData looks by default,
            // so carried_customer reads entries from either branch alike.
            item->setData(QVariant::fromValue(*entry.customer), Qt::UserRole);
            items.append(item);
        }
        model->invisibleRootItem()->appendRows(items);
    } else {
        for (const CustomerEntry &entry : entries)
            selector->addItem(entry.text, QVariant::fromValue(*entry.customer));
    }
    selector->setCurrentIndex(0);
}

// The customer an entry carries; none for the first entry or an entry without one.
std::optional<CustomerListing> carried_customer(const QComboBox *selector, int index)
{
    const QVariant data = selector->itemData(index);
    // The first entry and an index out of range give an invalid variant. Without the type test,
    // value() would turn that into a default-made customer that looks like a real one.
    if (data.metaType() != QMetaType::fromType<CustomerListing>())
        return std::nullopt;
    return data.value<CustomerListing>();
}

} // namespace

// As with the business box, the caller receives a box without a parent and must place it. The
// saved-customer selector starts with its first entry alone; load_customers_into_dropdown fills it
// from the customers file.
QWidget *ReceiptApp::build_customer_box()
{
    auto *box = new QGroupBox(QStringLiteral("Customer / Invoice / Payment Information"));
    auto *grid = form_grid();
    box->setLayout(grid);

    customer_search_input = line_edit(QStringLiteral("Search customer..."), box);
    customer_selector_input = new QComboBox(box);
    customer_selector_input->addItem(QStringLiteral("Select saved customer"));
    guard_wheel(customer_selector_input);
    customer_name_input = line_edit(QStringLiteral("Enter customer name"), box);
    customer_phone_input
        = line_edit(QStringLiteral("Enter customer phone (e.g. 08012345678)"), box);

    auto *customer_buttons = new QHBoxLayout;
    save_customer_btn = secondary_button(QStringLiteral("Save Customer"), box);
    delete_customer_btn = secondary_button(QStringLiteral("Delete Customer"), box);
    customer_buttons->addWidget(save_customer_btn);
    customer_buttons->addWidget(delete_customer_btn);

    document_type_input = new QComboBox(box);
    document_type_input->addItems(document_types());
    document_type_input->setCurrentIndex(0);
    guard_wheel(document_type_input);
    invoice_number_input = line_edit(QStringLiteral("Enter document number (optional)"), box);
    // The date comes from the clock seam rather than from the system, so a test with a fixed clock
    // gets a predictable form.
    date_input = new QDateEdit(clock().now().date(), box);
    date_input->setCalendarPopup(true);
    guard_wheel(date_input);

    amount_words_input = new QTextEdit(box);
    amount_words_input->setPlaceholderText(QStringLiteral("Amount in words"));
    amount_words_input->setFixedHeight(90);
    // Makes Tab move on to the next field; a text editor would otherwise insert a tab character
    // and hold the keyboard focus.
    amount_words_input->setTabChangesFocus(true);
    // Plain text only: pasted HTML could name pictures (a pipe, /dev/zero) that the editor
    // would try to load, and a receipt has no use for formatting.
    amount_words_input->setAcceptRichText(false);

    account_name_input = line_edit(QStringLiteral("Enter account name (optional)"), box);
    account_number_input = line_edit(QStringLiteral("Enter account number (optional)"), box);
    bank_name_input = line_edit(QStringLiteral("Enter bank name (optional)"), box);

    receipt_notes_input = new QTextEdit(box);
    receipt_notes_input->setPlaceholderText(
        QStringLiteral("Optional receipt notes / terms.\nExample:\nGoods sold are not returnable.\n"
                       "No refund after payment.\nThank you for your patronage."));
    receipt_notes_input->setFixedHeight(90);
    receipt_notes_input->setTabChangesFocus(true);
    // The same plain-text rule as for the amount in words, as this editor takes pasted text too.
    receipt_notes_input->setAcceptRichText(false);

    show_payment_details_checkbox
        = new QCheckBox(QStringLiteral("Show Payment Details on Receipt"), box);
    show_payment_details_checkbox->setChecked(false);

    add_row(grid, 0, QStringLiteral("Search Customer"), customer_search_input, box);
    add_row(grid, 1, QStringLiteral("Saved Customers"), customer_selector_input, box);
    add_row(grid, 2, QStringLiteral("Customer Name"), customer_name_input, box);
    add_row(grid, 3, QStringLiteral("Customer Phone"), customer_phone_input, box);
    // The two buttons have no label, so they go straight into column 1 of row 4, under the inputs.
    // The numbering of the labelled rows therefore jumps from 3 to 5.
    grid->addLayout(customer_buttons, 4, 1);
    add_row(grid, 5, QStringLiteral("Document Type"), document_type_input, box);
    add_row(grid, 6, QStringLiteral("Document Number"), invoice_number_input, box);
    add_row(grid, 7, QStringLiteral("Invoice Date"), date_input, box);
    add_row(grid, 8, QStringLiteral("Amount in Words"), amount_words_input, box);
    add_row(grid, 9, QStringLiteral("Account Name"), account_name_input, box);
    add_row(grid, 10, QStringLiteral("Account Number"), account_number_input, box);
    add_row(grid, 11, QStringLiteral("Bank Name"), bank_name_input, box);
    add_row(grid, 12, QStringLiteral("Receipt Notes / Terms"), receipt_notes_input, box);
    // Starts in column 0 and spans one row and two columns, as the checkbox carries its own label.
    grid->addWidget(show_payment_details_checkbox, 13, 0, 1, 2);
    return box;
}

// Reads the customers file again and lists what it holds, so it has to run whenever that file or
// its location changes. Afterwards no customer is selected and the search field is empty.
void ReceiptApp::load_customers_into_dropdown()
{
    // Emptying a search field that held text runs filter_customers first; the plain filling
    // below then replaces what it listed.
    customer_search_input->clear();
    const std::vector<CustomerListing> customers = list_customers(customers_file);
    std::vector<CustomerEntry> entries;
    entries.reserve(customers.size());
    for (const CustomerListing &customer : customers) {
        // A customer without an entry text is left out, so selector rows and list positions can
        // drift apart. If the second of three customers has none, customers[2] lands in row 2 and
        // not row 3. That is why an entry carries its record instead of a position.
        if (std::optional<QString> text = customer_entry_text(customer))
            entries.push_back({ std::move(*text), &customer });
    }
    fill_customer_selector(customer_selector_input, entries);
}

// The search returns positions in the list, in the order in which they are to be shown. A result
// of 4 and 0 puts customers[4] in row 1 and customers[0] in row 2, below the first entry. The file
// is read again on each run, so the search works on what is stored now.
void ReceiptApp::filter_customers()
{
    const std::vector<CustomerListing> customers = list_customers(customers_file);
    const std::vector<size_t> found = search_customers(customers, customer_search_input->text());
    std::vector<CustomerEntry> entries;
    entries.reserve(found.size());
    for (const size_t index : found)
        entries.push_back({ customer_search_entry_text(customers[index]), &customers[index] });
    fill_customer_selector(customer_selector_input, entries);
}

void ReceiptApp::save_customer()
{
    const QString name = customer_name_input->text().trimmed();
    const QString phone = customer_phone_input->text().trimmed();
    // The name was trimmed first, so one made of spaces counts as missing. The phone is not
    // checked here and may be empty.
    if (name.isEmpty()) {
        prompter().warning(
            this, QStringLiteral("Missing Name"), QStringLiteral("Please enter customer name."));
        return;
    }
    // On success the selector has been refilled by the time the message appears. The typed name
    // and phone stay in their fields, because the refill does not signal a new selection.
    if (!tell_customers_changed(save_customer_to(customers_file, name, phone, clock().now()),
            QStringLiteral("Save Error"), name + QStringLiteral(" was not saved.")))
        return;
    prompter().information(
        this, QStringLiteral("Saved"), name + QStringLiteral(" saved successfully."));
}

// The common ending of saving and deleting a customer. False means that the user has already been
// told of the failure and the caller should simply stop; the selector then keeps its entries and
// its selection. True means that the change is on disk and the selector shows it.
bool ReceiptApp::tell_customers_changed(
    const CustomersChanged &changed, const QString &title, const QString &not_done)
{
    if (!changed.ok()) {
        prompter().critical(this, title,
            not_done + QStringLiteral("\nThe customers file could not be written:\n")
                + customers_file + QStringLiteral("\n") + changed.written.error());
        return false;
    }
    tell_kept_copy(prompter(), this, customers_file, changed.kept.path);
    // This also empties the search field, so a list narrowed by a search becomes the full list
    // again after a change.
    load_customers_into_dropdown();
    return true;
}

void ReceiptApp::load_selected_customer()
{
    const int index = customer_selector_input->currentIndex();
    // An index of -1 means an empty selector and 0 is the first entry; neither stands for a
    // customer, so what the user typed stays in place.
    if (index <= 0)
        return;
    const std::optional<CustomerListing> customer
        = carried_customer(customer_selector_input, index);
    if (!customer)
        return;
    customer_name_input->setText(customer->name);
    customer_phone_input->setText(customer->phone);
    update_live_preview();
}

void ReceiptApp::delete_selected_customer()
{
    const int index = customer_selector_input->currentIndex();
    if (index <= 0) {
        prompter().warning(this, QStringLiteral("No Selection"),
            QStringLiteral("Please select a saved customer to delete."));
        return;
    }
    // This has to be a copy. A successful delete refills the selector and destroys the record
    // stored in its entry, while the name is still needed for the final message. The phone
    // reference below points into this copy and so stays valid as well.
    const std::optional<CustomerListing> customer
        = carried_customer(customer_selector_input, index);
    if (!customer) {
        prompter().warning(this, QStringLiteral("Invalid Selection"),
            QStringLiteral("Could not read selected customer."));
        return;
    }
    const QString name = customer->name.trimmed();
    const QString &phone = customer->phone;
    if (!tell_customers_changed(delete_customer_from(customers_file, name, phone, clock().now()),
            QStringLiteral("Delete Error"), name + QStringLiteral(" was not deleted.")))
        return;
    // Reached after a successful delete, so a failed one leaves the customer's details in the
    // form. The refill has already selected the first entry, so setting it again changes nothing.
    customer_selector_input->setCurrentIndex(0);
    customer_name_input->clear();
    customer_phone_input->clear();
    prompter().information(
        this, QStringLiteral("Deleted"), name + QStringLiteral(" deleted successfully."));
}
