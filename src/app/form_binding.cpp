/*
 * Moves values between the window's widgets and plain form values, in both directions. read_form
 * starts from the small set that read_card_fields gathers and adds the rest, while show_form and
 * show_profile write back through shared helpers for the selectors and the logo. Setting a widget
 * can set off its change signal at once, so the order of the writes matters: a VAT change
 * recomputes the totals, and whatever must survive that is written after it. The updating_table
 * flag, shared with the grid's change handler, keeps the grid from recomputing while it is being
 * filled.
 */
#include "app/form_binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTextEdit>

#include "app/receipt_app.h"
#include "model/currency.h"
#include "model/document_number.h"
#include "model/totals.h"
#include "render/template_style.h"
#include "storage/business_profile.h"

namespace {

// Columns 0 to 3 hold quantity, description, rate and amount, the order that reading and filling
// the grid both rely on.
constexpr int kGridColumns = 4;

QString cell_text(const QTableWidget *table, int row, int column)
{
    // A cell that was never filled, or was cleared, has no item at all, so a null item reads as
    // empty text.
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// Selects the entry showing exactly this text; a selector already on it notifies nothing.
void select_text(QComboBox *selector, const QString &text)
{
    // findText gives -1 for a text the selector lacks, and the selector then keeps its current
    // entry. The match is case-sensitive, so "naira" would not pick an entry shown as "Naira".
    if (const int index = selector->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        index >= 0)
        selector->setCurrentIndex(index);
}

// A logo that is no longer a file is dropped, as if none had been chosen.
void show_logo(ReceiptApp &app, const QString &path)
{
    // isFile is false for a folder as well as for a missing path, so both end in the branch
    // without a logo.
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        // The path must be set first: show_logo_preview compares its argument with logo_path to
        // decide whether the live card's cache gets the decoded picture too.
        app.logo_path = path;
        app.show_logo_preview(path);
    } else {
        app.logo_path.clear();
        app.logo_preview->clear();
        app.logo_preview->setText(QStringLiteral("No Logo Uploaded"));
    }
}

// Writes all the fields, empty ones included, so nothing of the document shown before is left
// standing among them.
void show_business(ReceiptApp &app, const BusinessDetails &business)
{
    app.business_name_input->setText(business.business_name);
    app.tagline_input->setText(business.tagline);
    app.address_input->setText(business.address);
    app.email_input->setText(business.email);
    app.phone_input->setText(business.phone);
    app.tin_input->setText(business.tin);
    app.cac_input->setText(business.cac_number);
    app.website_input->setText(business.website);
    app.business_header_line_input->setText(business.business_header_line);
}

// Leaves payment.show alone; callers set the checkbox themselves. An empty PaymentDetails blanks
// the three texts, which is how clear_form_fields uses it.
void show_payment(ReceiptApp &app, const PaymentDetails &payment)
{
    app.account_name_input->setText(payment.account_name);
    app.account_number_input->setText(payment.account_number);
    app.bank_name_input->setText(payment.bank_name);
}

// Fills the grid from the top and never changes its number of rows. With eight grid rows, a form
// of three items leaves five rows empty, and of a form of ten only the first eight are shown.
void show_grid_rows(ReceiptApp &app, const std::vector<ItemRow> &rows)
{
    // The amounts go in as they were written; the grid's own arithmetic stays out of it.
    const QScopedValueRollback<bool> guard(app.updating_table, true);
    // Removes the items but keeps the rows and the headers, so rows beyond the new data do not
    // show old cells.
    app.items_table->clearContents();
    const int count = std::min(app.items_table->rowCount(), static_cast<int>(rows.size()));
    for (int row = 0; row < count; ++row) {
        const ItemRow &item = rows[static_cast<size_t>(row)];
        const QString cells[kGridColumns] = { item.qty, item.desc, item.rate, item.amount };
        for (int column = 0; column < kGridColumns; ++column) {
            // An empty cell gets no item. cell_text reads a missing item as empty text, so the row
            // still reads back the same.
            if (!cells[column].isEmpty())
                app.items_table->setItem(row, column, app.create_table_item(cells[column]));
        }
    }
}

} // namespace

// The result has one entry for each grid row, so an index into it is also the grid row;
// collect_items filters this list down to the filled rows. A null table gives an empty list.
std::vector<ItemRow> read_grid_rows(const QTableWidget *table)
{
    std::vector<ItemRow> rows;
    if (!table)
        return rows;
    rows.reserve(static_cast<size_t>(table->rowCount()));
    for (int row = 0; row < table->rowCount(); ++row) {
        // cell_text hands over the text as it stands; the trimming happens in make_item_row.
        rows.push_back(make_item_row(cell_text(table, row, 0), cell_text(table, row, 1),
            cell_text(table, row, 2), cell_text(table, row, 3)));
    }
    return rows;
}

// Also serves as the first step of read_form, so a field added here reaches both the live card and
// the full form. What is not read keeps the value a new ReceiptForm starts with.
ReceiptForm read_card_fields(const ReceiptApp &app)
{
    ReceiptForm form;
    form.business.business_name = app.business_name_input->text();
    form.business.tagline = app.tagline_input->text();
    form.customer.name = app.customer_name_input->text();
    // Selectors are read by their shown text, not by index, which is what select_text looks up
    // when the form is put back.
    form.header.document_type = app.document_type_input->currentText();
    form.header.number = app.invoice_number_input->text();
    form.notes = app.receipt_notes_input->toPlainText();
    form.template_name = app.template_selector_input->currentText();
    form.currency_name = app.currency_selector_input->currentText();
    return form;
}

ReceiptForm read_form(const ReceiptApp &app)
{
    ReceiptForm form = read_card_fields(app);
    BusinessDetails &business = form.business;
    business.address = app.address_input->text();
    business.email = app.email_input->text();
    business.phone = app.phone_input->text();
    business.tin = app.tin_input->text();
    business.cac_number = app.cac_input->text();
    business.website = app.website_input->text();
    business.business_header_line = app.business_header_line_input->text();

    form.customer.phone = app.customer_phone_input->text();
    form.header.date = app.date_input->date();
    form.items = read_grid_rows(app.items_table);
    // The values are matched to the members of the totals by position. They are all texts, so two
    // of them swapped would still compile and end up in each other's field.
    form.totals
        = { app.vat_percent_input->text(), app.subtotal_input->text(), app.vat_amount_input->text(),
              app.gross_total_input->text(), app.amount_words_input->toPlainText() };
    // Filled by position too: the checkbox state first, then account name, account number and bank
    // name.
    form.payment = { app.show_payment_details_checkbox->isChecked(), app.account_name_input->text(),
        app.account_number_input->text(), app.bank_name_input->text() };
    form.logo_path = app.logo_path;
    return form;
}

// Derived values are written after the inputs that recompute them, and the logo and the card come
// last, when the texts are in place.
void show_form(ReceiptApp &app, const ReceiptForm &form)
{
    show_business(app, form.business);
    select_text(app.template_selector_input, form.template_name);
    // A currency change recomputes the totals over the rows still in the grid, so it has to come
    // before the stored totals are written.
    select_text(app.currency_selector_input, form.currency_name);
    app.customer_name_input->setText(form.customer.name);
    app.customer_phone_input->setText(form.customer.phone);
    select_text(app.document_type_input, form.header.document_type);
    app.invoice_number_input->setText(form.header.number);
    app.date_input->setDate(form.header.date);
    show_grid_rows(app, form.items);
    // A changed VAT text runs update_totals at once, which overwrites the subtotal, VAT amount,
    // gross total and words from the grid. The stored ones therefore follow it: if the rows add up
    // to 100 but the document said 150, the signal writes 100 and the next line puts 150 back.
    app.vat_percent_input->setText(form.totals.vat_percent);
    app.subtotal_input->setText(form.totals.subtotal);
    app.vat_amount_input->setText(form.totals.vat_amount);
    app.gross_total_input->setText(form.totals.gross_total);
    app.amount_words_input->setPlainText(form.totals.amount_in_words);
    show_payment(app, form.payment);
    app.show_payment_details_checkbox->setChecked(form.payment.show);
    app.receipt_notes_input->setPlainText(form.notes);
    show_logo(app, form.logo_path);
    // logo_path is a plain member whose change notifies nothing, and a field set to the text it
    // already had is silent too, so the card is refreshed explicitly.
    app.update_live_preview();
}

void show_profile(ReceiptApp &app, const ProfileRead &loaded)
{
    const BusinessProfile &p = loaded.profile;
    // fields_read counts the leading fields that were read, and each index is taken as a
    // ProfileField value. With fields_read at 3, values 0, 1 and 2 are applied and all later
    // fields keep what the window shows; at 0 nothing changes.
    for (int i = 0; i < loaded.fields_read; ++i) {
        switch (static_cast<ProfileField>(i)) {
        case ProfileField::business_name:
            app.business_name_input->setText(p.business_name);
            break;
        case ProfileField::tagline:
            app.tagline_input->setText(p.tagline);
            break;
        case ProfileField::address:
            app.address_input->setText(p.address);
            break;
        case ProfileField::email:
            app.email_input->setText(p.email);
            break;
        case ProfileField::phone:
            app.phone_input->setText(p.phone);
            break;
        case ProfileField::tin:
            app.tin_input->setText(p.tin);
            break;
        case ProfileField::cac_number:
            app.cac_input->setText(p.cac_number);
            break;
        case ProfileField::website:
            app.website_input->setText(p.website);
            break;
        case ProfileField::business_header_line:
            app.business_header_line_input->setText(p.business_header_line);
            break;
        case ProfileField::template_name:
            select_text(app.template_selector_input, p.template_name);
            break;
        case ProfileField::currency_name:
            select_text(app.currency_selector_input, p.currency_name);
            break;
        case ProfileField::document_type:
            select_text(app.document_type_input, p.document_type);
            break;
        case ProfileField::vat_percent:
            // Recomputes the totals with the new percentage over whatever rows are in the grid, as
            // the profile itself brings no items.
            app.vat_percent_input->setText(p.vat_percent);
            break;
        case ProfileField::account_name:
            app.account_name_input->setText(p.account_name);
            break;
        case ProfileField::account_number:
            app.account_number_input->setText(p.account_number);
            break;
        case ProfileField::bank_name:
            app.bank_name_input->setText(p.bank_name);
            break;
        case ProfileField::receipt_notes:
            app.receipt_notes_input->setPlainText(p.receipt_notes);
            break;
        case ProfileField::show_payment_details:
            app.show_payment_details_checkbox->setChecked(p.show_payment_details);
            break;
        case ProfileField::logo_path:
            show_logo(app, p.logo_path);
            break;
        }
    }
}

void clear_form_fields(ReceiptApp &app, const QDate &today)
{
    app.business_name_input->clear();
    app.tagline_input->clear();
    app.address_input->clear();
    app.email_input->clear();
    app.phone_input->clear();
    app.business_header_line_input->clear();

    // The first listed template is the default, so the list must not be empty; the same holds for
    // the document types below.
    select_text(app.template_selector_input, template_names().front());
    select_text(app.currency_selector_input, kDefaultCurrencyName);

    app.customer_name_input->clear();
    app.customer_phone_input->clear();
    // An empty selector has no entry 0 to return to.
    if (app.customer_selector_input->count() > 0)
        app.customer_selector_input->setCurrentIndex(0);

    app.invoice_number_input->clear();
    select_text(app.document_type_input, document_types().front());
    app.amount_words_input->clear();

    // The empty value clears the three account texts but not the checkbox, which is why that is
    // unticked separately below.
    show_payment(app, {});
    app.receipt_notes_input->clear();
    app.show_payment_details_checkbox->setChecked(false);
    app.date_input->setDate(today);

    app.logo_preview->setPixmap(QPixmap());
    app.logo_preview->setText(QStringLiteral("No Logo Uploaded"));
    // The path goes together with the picture, since read_form and the live card go by logo_path
    // and not by what the label shows.
    app.logo_path.clear();

    app.items_table->clearContents(); // the grid keeps its eight rows and notifies nothing
    // If the text was "5", this change runs update_totals, which fills the three total fields
    // again from the empty grid. They are cleared only after it for that reason; with "0" already
    // there, no signal comes.
    app.vat_percent_input->setText(QStringLiteral("0"));
    app.subtotal_input->clear();
    app.vat_amount_input->clear();
    app.gross_total_input->clear();
}
