/*
 * Connects the form to the stored business profile, customer list and receipt history, and turns
 * the results of the storage calls into prompts. The customer selector is refilled from
 * customers_file, in full or by search, and its customer entries carry their own copies of the
 * records. Loading and deleting therefore work from the chosen entry, not from a position in some
 * list kept elsewhere. Saving and deleting both end in tell_customers_changed, which refills the
 * selector once the file has changed.
 */
#include "app/receipt_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTextEdit>

#include "app/form_binding.h"
#include "app/kept_file_notice.h"
#include "app/receipt_history_dialog.h"
#include "storage/business_profile.h"
#include "storage/customers.h"
#include "storage/history.h"
#include "workflow/business_profile_use.h"
#include "workflow/customer_changes.h"

namespace {

// Stands at index 0 and carries no record, so the methods below treat an index of 0 or less as no
// choice.
const QString kNoCustomerEntry = QStringLiteral("Select saved customer");

// A selector entry: the text it shows and the record it carries.
struct CustomerEntry {
    QString text;
    // Points into the vector the caller listed, which has to outlive the entry; the selector
    // itself receives a copy of the record.
    const CustomerListing *customer;
};

// Refills the saved-customer selector without running load_selected_customer: the entries go in
// as one batch, which keeps a search keystroke within a frame even for thousands of customers.
void fill_customer_selector(QComboBox *selector, const std::vector<CustomerEntry> &entries)
{
    // Only the selector's own signals are held back. Its model still notifies it, so the new
    // entries show as usual.
    const QSignalBlocker blocker(selector);
    selector->clear();
    selector->addItem(kNoCustomerEntry);
    if (auto *model = qobject_cast<QStandardItemModel *>(selector->model())) {
        QList<QStandardItem *> items;
        items.reserve(static_cast<qsizetype>(entries.size()));
        for (const CustomerEntry &entry : entries) {
            auto *item = new QStandardItem(entry.text); // owned by the model from appendRows on
            // Qt::UserRole is where addItem stores its user data and where itemData looks by
            // default, so carried_customer reads entries from either branch alike.
            item->setData(QVariant::fromValue(*entry.customer), Qt::UserRole);
            items.append(item);
        }
        model->invisibleRootItem()->appendRows(items);
    } else {
        for (const CustomerEntry &entry : entries)
            selector->addItem(entry.text, QVariant::fromValue(*entry.customer));
    }
    // Whatever was chosen before, the first entry is current afterwards. With three customers the
    // indexes run from 0 to 3, and 1 is the first customer.
    selector->setCurrentIndex(0);
}

// The customer an entry carries; none for the first entry or an entry without one.
std::optional<CustomerListing> carried_customer(const QComboBox *selector, int index)
{
    const QVariant data = selector->itemData(index);
    // The type has to match exactly, so no conversion is tried. An index out of range yields an
    // invalid QVariant, which ends here too.
    if (data.metaType() != QMetaType::fromType<CustomerListing>())
        return std::nullopt;
    return data.value<CustomerListing>();
}

} // namespace

void ReceiptApp::save_business_profile()
{
    const ProfileSaved saved = save_profile(read_form(*this), profile_file);
    // Tested before the write result, so an empty name leads to a hint about the field rather than
    // to a save error.
    if (saved.missing_name) {
        prompter().warning(this, QStringLiteral("Missing Field"),
            QStringLiteral("Please enter business name before saving profile."));
        return;
    }
    if (!saved.written) {
        prompter().critical(this, QStringLiteral("Save Error"),
            QStringLiteral("Could not save profile.\n") + saved.written.error());
        return;
    }
    prompter().information(this, QStringLiteral("Profile Saved"),
        QStringLiteral("Business profile saved successfully to:\n") + profile_file);
}

void ReceiptApp::load_business_profile()
{
    const ProfileLoaded loaded = load_profile(profile_file);
    if (loaded.missing) {
        prompter().information(this, QStringLiteral("No Profile Found"),
            QStringLiteral("No saved business profile found yet."));
        return;
    }
    // The form is filled before the problem is looked at, so it shows what loaded.profile holds
    // even when an error message follows.
    show_profile(*this, loaded.profile);
    // Two sources share one message: the reading error if loaded.read is false, otherwise the
    // error the profile itself carries. An empty text means there is nothing to report.
    const QString problem = loaded.read ? loaded.profile.error : loaded.read.error();
    if (!problem.isEmpty()) {
        prompter().critical(this, QStringLiteral("Load Error"),
            QStringLiteral("Could not load profile.\n") + problem);
        return;
    }
    update_live_preview();
    prompter().information(this, QStringLiteral("Profile Loaded"),
        QStringLiteral("Business profile loaded successfully."));
}

void ReceiptApp::load_customers_into_dropdown()
{
    // Emptying a search field that held text runs filter_customers first; the plain filling
    // below then replaces what it listed.
    customer_search_input->clear();
    // Read anew on each call, so the selector follows the file as it is now.
    const std::vector<CustomerListing> customers = list_customers(customers_file);
    std::vector<CustomerEntry> entries;
    entries.reserve(customers.size());
    for (const CustomerListing &customer : customers) {
        // A customer without an entry text is left out, so a position in the selector need not
        // match one in the list.
        if (std::optional<QString> text = customer_entry_text(customer))
            entries.push_back({ std::move(*text), &customer });
    }
    fill_customer_selector(customer_selector_input, entries);
}

void ReceiptApp::filter_customers()
{
    const std::vector<CustomerListing> customers = list_customers(customers_file);
    // The results are indexes into this very vector, so the list must not be read again between
    // the search and the loop below.
    const std::vector<size_t> found = search_customers(customers, customer_search_input->text());
    std::vector<CustomerEntry> entries;
    entries.reserve(found.size());
    for (const size_t index : found)
        entries.push_back({ customer_search_entry_text(customers[index]), &customers[index] });
    // The name and phone fields keep their text, since the refill loads no customer. Three matches
    // give a selector of four entries.
    fill_customer_selector(customer_selector_input, entries);
}

void ReceiptApp::save_customer()
{
    // Trimmed before the test, so a name of blanks counts as missing. The phone may stay empty.
    const QString name = customer_name_input->text().trimmed();
    const QString phone = customer_phone_input->text().trimmed();
    if (name.isEmpty()) {
        prompter().warning(
            this, QStringLiteral("Missing Name"), QStringLiteral("Please enter customer name."));
        return;
    }
    if (!tell_customers_changed(save_customer_to(customers_file, name, phone, clock().now())))
        return;
    prompter().information(
        this, QStringLiteral("Saved"), name + QStringLiteral(" saved successfully."));
}

// The shared end of saving and deleting: false means that nothing was refilled and the caller
// should not report success. On true the refill has also cleared the search field and dropped the
// previous selection, so a caller must take what it needs from the selected entry beforehand.
bool ReceiptApp::tell_customers_changed(const CustomersChanged &changed)
{
    // A file that could not be written leaves the list as it was; the selector says so.
    if (!changed.ok())
        return false;
    tell_kept_copy(prompter(), this, customers_file, changed.kept.path);
    load_customers_into_dropdown();
    return true;
}

void ReceiptApp::load_selected_customer()
{
    // The index is -1 when nothing is current and 0 for the first entry; both leave the fields as
    // they were typed.
    const int index = customer_selector_input->currentIndex();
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
    // This is a copy, because a successful delete refills the selector and destroys the entry it
    // came from. The phone reference below points into this copy and so stays valid up to the last
    // message.
    const std::optional<CustomerListing> customer
        = carried_customer(customer_selector_input, index);
    if (!customer) {
        prompter().warning(this, QStringLiteral("Invalid Selection"),
            QStringLiteral("Could not read selected customer."));
        return;
    }
    const QString name = customer->name.trimmed();
    const QString &phone = customer->phone;
    if (!tell_customers_changed(delete_customer_from(customers_file, name, phone, clock().now())))
        return;
    customer_selector_input->setCurrentIndex(0);
    // Emptied only after the delete succeeded; a failed one leaves the fields as they were.
    customer_name_input->clear();
    customer_phone_input->clear();
    prompter().information(
        this, QStringLiteral("Deleted"), name + QStringLiteral(" deleted successfully."));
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
    // Only this status goes on to the dialog; the other three have returned after their message.
    case HistoryText::Status::ok:
        break;
    }
    // exec returns once the dialog is closed, so a local object is enough. The text is the one
    // read above and does not follow later changes to the file.
    ReceiptHistoryDialog dialog(history.text, this);
    dialog.exec();
}
