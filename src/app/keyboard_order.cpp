/*
 * Sets up keyboard use of the finished window: one function chains the widgets for Tab, the other
 * lets Enter press the buttons. Both work on widgets that already exist, so they belong after the
 * boxes are built.
 */
#include "app/keyboard_order.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>

#include "app/receipt_app.h"

void set_tab_order(ReceiptApp &app)
{
    // The array order is the Tab order, so a new field goes where it is read on screen.
    QWidget *const reading_order[] = {
        app.theme_toggle_btn,
        // left column: business, customer, logo
        app.business_name_input,
        app.tagline_input,
        app.address_input,
        app.email_input,
        app.phone_input,
        app.tin_input,
        app.cac_input,
        app.website_input,
        app.business_header_line_input,
        app.currency_selector_input,
        app.template_selector_input,
        app.save_profile_btn,
        app.load_profile_btn,
        app.customer_search_input,
        app.customer_selector_input,
        app.customer_name_input,
        app.customer_phone_input,
        app.save_customer_btn,
        app.delete_customer_btn,
        app.document_type_input,
        app.invoice_number_input,
        app.date_input,
        app.amount_words_input,
        app.account_name_input,
        app.account_number_input,
        app.bank_name_input,
        app.receipt_notes_input,
        app.show_payment_details_checkbox,
        app.upload_logo_btn,
        // right column: items, totals row by row, actions
        app.items_table,
        app.vat_percent_input,
        app.subtotal_input,
        app.vat_amount_input,
        app.gross_total_input,
        app.generate_btn,
        app.preview_btn,
        app.history_btn,
        app.open_document_btn,
        app.clear_btn,
        app.open_folder_btn,
        app.open_latest_folder_btn,
        app.open_last_pdf_btn,
        app.open_last_png_btn,
        app.support_btn,
        app.whatsapp_btn,
        // utility bar
        app.choose_output_folder_btn,
        app.choose_data_folder_btn,
        app.archive_old_receipts_btn,
    };
    QWidget *previous = nullptr;
    for (QWidget *widget : reading_order) {
        // A widget that was not built is left out and its neighbours are joined: from A, null, C
        // comes the single link from A to C.
        if (!widget)
            continue;
        // The first widget has no predecessor. The links are set from front to back because each
        // call places the second widget directly after the first.
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

// Searches the whole tree below root, nested boxes included, but only finds buttons present at the
// time of the call; one added later is not covered.
void press_buttons_on_enter(QWidget *root)
{
    // Outside a dialog a button ignores Enter unless it is an auto-default one.
    for (QPushButton *button : root->findChildren<QPushButton *>())
        button->setAutoDefault(true);
}
