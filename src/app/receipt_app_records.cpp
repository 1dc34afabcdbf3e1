#include "app/receipt_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTextEdit>

#include "app/kept_file_notice.h"
#include "app/receipt_history_dialog.h"
#include "storage/business_profile.h"
#include "storage/customers.h"
#include "storage/history.h"

namespace {

const QString kNoCustomerEntry = QStringLiteral("Select saved customer");

// A selector entry: the text it shows and the record it carries.
struct CustomerEntry {
    QString text;
    const CustomerListing *customer;
};

// Refills the saved-customer selector without running load_selected_customer: the entries go in
// as one batch, which keeps a search keystroke within a frame even for thousands of customers.
void fill_customer_selector(QComboBox *selector, const std::vector<CustomerEntry> &entries)
{
    const QSignalBlocker blocker(selector);
    selector->clear();
    selector->addItem(kNoCustomerEntry);
    if (auto *model = qobject_cast<QStandardItemModel *>(selector->model())) {
        QList<QStandardItem *> items;
        items.reserve(static_cast<qsizetype>(entries.size()));
        for (const CustomerEntry &entry : entries) {
            auto *item = new QStandardItem(entry.text); // owned by the model from appendRows on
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
    if (data.metaType() != QMetaType::fromType<CustomerListing>())
        return std::nullopt;
    return data.value<CustomerListing>();
}

void select_text(QComboBox *selector, const QString &text)
{
    if (const int index = selector->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        index >= 0)
        selector->setCurrentIndex(index);
}

// Reads the customers file, lets `change` edit the records and writes them back; a damaged file
// is kept aside first and the user told where. False, after telling the user what was not done
// and why, when the file could not be written.
template <typename Change>
bool rewrite_customers(
    ReceiptApp &app, const QString &title, const QString &not_done, Change change)
{
    CustomersRead before = read_customers(app.customers_file);
    CustomerList records = std::move(before.records);
    change(records);
    const CustomersSaved saved
        = replace_customers_file(app.customers_file, before, records, app.clock().now());
    if (!saved.ok()) {
        app.prompter().critical(&app, title,
            not_done + QStringLiteral("\nThe customers file could not be written:\n")
                + app.customers_file + QStringLiteral("\n") + saved.written.error);
        return false;
    }
    tell_kept_copy(app.prompter(), &app, app.customers_file, saved.kept.path);
    app.load_customers_into_dropdown();
    return true;
}

} // namespace

void ReceiptApp::save_business_profile()
{
    BusinessProfile profile;
    profile.business_name = business_name_input->text();
    profile.tagline = tagline_input->text();
    profile.address = address_input->text();
    profile.email = email_input->text();
    profile.phone = phone_input->text();
    profile.tin = tin_input->text();
    profile.cac_number = cac_input->text();
    profile.website = website_input->text();
    profile.business_header_line = business_header_line_input->text();
    profile.template_name = template_selector_input->currentText();
    profile.currency_name = currency_selector_input->currentText();
    profile.document_type = document_type_input->currentText();
    profile.vat_percent = vat_percent_input->text();
    profile.logo_path = logo_path;
    profile.account_name = account_name_input->text();
    profile.account_number = account_number_input->text();
    profile.bank_name = bank_name_input->text();
    profile.receipt_notes = receipt_notes_input->toPlainText();
    profile.show_payment_details = show_payment_details_checkbox->isChecked();
    profile = prepared_for_saving(std::move(profile));

    if (profile.business_name.isEmpty()) {
        prompter().warning(this, QStringLiteral("Missing Field"),
            QStringLiteral("Please enter business name before saving profile."));
        return;
    }
    if (const WriteResult written = write_json_file(profile_file, business_profile_json(profile));
        !written.ok()) {
        prompter().critical(this, QStringLiteral("Save Error"),
            QStringLiteral("Could not save profile.\n") + written.error);
        return;
    }
    prompter().information(this, QStringLiteral("Profile Saved"),
        QStringLiteral("Business profile saved successfully to:\n") + profile_file);
}

void ReceiptApp::load_business_profile()
{
    if (!QFileInfo::exists(profile_file)) {
        prompter().information(this, QStringLiteral("No Profile Found"),
            QStringLiteral("No saved business profile found yet."));
        return;
    }
    const auto load_error = [this](const QString &reason) {
        prompter().critical(this, QStringLiteral("Load Error"),
            QStringLiteral("Could not load profile.\n") + reason);
    };
    const JsonReadResult read = read_json_file(profile_file, kSmallFileLimit);
    if (!read.ok()) {
        load_error(read.error);
        return;
    }
    const ProfileRead loaded = business_profile_from_json(read.value);
    const BusinessProfile &p = loaded.profile;
    // The form is filled in file order and each change sets off its own wiring (totals, live
    // preview); a value of the wrong type stops the filling where it stands.
    for (int i = 0; i < loaded.fields_read; ++i) {
        switch (static_cast<ProfileField>(i)) {
        case ProfileField::business_name:
            business_name_input->setText(p.business_name);
            break;
        case ProfileField::tagline:
            tagline_input->setText(p.tagline);
            break;
        case ProfileField::address:
            address_input->setText(p.address);
            break;
        case ProfileField::email:
            email_input->setText(p.email);
            break;
        case ProfileField::phone:
            phone_input->setText(p.phone);
            break;
        case ProfileField::tin:
            tin_input->setText(p.tin);
            break;
        case ProfileField::cac_number:
            cac_input->setText(p.cac_number);
            break;
        case ProfileField::website:
            website_input->setText(p.website);
            break;
        case ProfileField::business_header_line:
            business_header_line_input->setText(p.business_header_line);
            break;
        case ProfileField::template_name:
            select_text(template_selector_input, p.template_name);
            break;
        case ProfileField::currency_name:
            select_text(currency_selector_input, p.currency_name);
            break;
        case ProfileField::document_type:
            select_text(document_type_input, p.document_type);
            break;
        case ProfileField::vat_percent:
            vat_percent_input->setText(p.vat_percent);
            break;
        case ProfileField::account_name:
            account_name_input->setText(p.account_name);
            break;
        case ProfileField::account_number:
            account_number_input->setText(p.account_number);
            break;
        case ProfileField::bank_name:
            bank_name_input->setText(p.bank_name);
            break;
        case ProfileField::receipt_notes:
            receipt_notes_input->setPlainText(p.receipt_notes);
            break;
        case ProfileField::show_payment_details:
            show_payment_details_checkbox->setChecked(p.show_payment_details);
            break;
        case ProfileField::logo_path:
            if (!p.logo_path.isEmpty() && QFileInfo(p.logo_path).isFile()) {
                logo_path = p.logo_path;
                show_logo_preview(logo_path);
            } else {
                logo_path.clear();
                logo_preview->clear();
                logo_preview->setText(QStringLiteral("No Logo Uploaded"));
            }
            break;
        }
    }
    if (!loaded.ok()) {
        load_error(loaded.error);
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
    const std::vector<CustomerListing> customers = list_customers(customers_file);
    std::vector<CustomerEntry> entries;
    entries.reserve(customers.size());
    for (const CustomerListing &customer : customers) {
        if (std::optional<QString> text = customer_entry_text(customer))
            entries.push_back({ std::move(*text), &customer });
    }
    fill_customer_selector(customer_selector_input, entries);
}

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
    if (name.isEmpty()) {
        prompter().warning(
            this, QStringLiteral("Missing Name"), QStringLiteral("Please enter customer name."));
        return;
    }
    if (!rewrite_customers(*this, QStringLiteral("Save Error"),
            name + QStringLiteral(" was not saved."),
            [&](CustomerList &records) { save_customer_into(records, name, phone); }))
        return;
    prompter().information(
        this, QStringLiteral("Saved"), name + QStringLiteral(" saved successfully."));
}

void ReceiptApp::load_selected_customer()
{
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
    const std::optional<CustomerListing> customer
        = carried_customer(customer_selector_input, index);
    if (!customer) {
        prompter().warning(this, QStringLiteral("Invalid Selection"),
            QStringLiteral("Could not read selected customer."));
        return;
    }
    const QString name = customer->name.trimmed();
    const QString phone = customer->phone.trimmed();
    if (!rewrite_customers(*this, QStringLiteral("Delete Error"),
            name + QStringLiteral(" was not deleted."),
            [&](CustomerList &records) { remove_customers(records, name, phone); }))
        return;
    customer_selector_input->setCurrentIndex(0);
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
    case HistoryText::Status::ok:
        break;
    }
    ReceiptHistoryDialog dialog(history.text, this);
    dialog.exec();
}
