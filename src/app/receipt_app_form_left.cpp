/*
 * Builds the three boxes of the left column. Each builder creates its input widgets, keeps them in
 * ReceiptApp members, lays them out and returns the finished box for the caller to place. The
 * members are the link to the rest of the class: generate_receipt reads the widgets through them
 * when a receipt is made, so the boxes have to be built before it can run. Starting values, such
 * as the current date and the default currency, are set while the widgets are created.
 */
#include "app/receipt_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/form_widgets.h"
#include "app/wheel_guard.h"
#include "model/currency.h"
#include "model/document_number.h"
#include "render/template_style.h"

// The left column: business, customer and logo boxes.

QWidget *ReceiptApp::build_business_box()
{
    // The box starts without a parent, so the caller has to give it one by placing it in a layout
    // or widget. Widgets created with the box as their parent are deleted together with it.
    auto *box = new QGroupBox(QStringLiteral("Business Information"));
    auto *box_layout = new QVBoxLayout(box);
    auto *grid = form_grid();

    business_name_input = line_edit(QStringLiteral("Enter business name"), box);
    tagline_input = line_edit(QStringLiteral("Enter business tagline"), box);
    address_input = line_edit(QStringLiteral("Enter business address"), box);
    email_input = line_edit(QStringLiteral("Enter business email"), box);
    phone_input = line_edit(QStringLiteral("Enter business phone"), box);
    tin_input = line_edit(QStringLiteral("Enter Tax ID / TIN (Optional)"), box);
    cac_input = line_edit(QStringLiteral("Enter CAC Registration Number (Optional)"), box);
    website_input = line_edit(QStringLiteral("Enter Company Website (Optional)"), box);
    business_header_line_input
        = line_edit(QStringLiteral("Enter business category/header line"), box);

    currency_selector_input = new QComboBox(box);
    for (const CurrencyEntry &entry : currencies())
        currency_selector_input->addItem(entry.display_name);
    // On a combo box that cannot be edited, setCurrentText selects the entry with exactly this
    // text and does nothing if there is none. The entries must therefore be added first, and the
    // default must be spelled like one of the display names, or the first currency stays selected.
    currency_selector_input->setCurrentText(kDefaultCurrencyName);
    // Qt changes the value of a combo box or date edit when the mouse wheel turns over it, which
    // line edits do not do. That is why only those widgets are passed to guard_wheel in these
    // builders.
    guard_wheel(currency_selector_input);

    template_selector_input = new QComboBox(box);
    // The entry text doubles as the lookup key: generate_receipt trims it, hands it to
    // get_template_style and also records it in the history. Renaming an entry changes more than
    // what the user sees.
    template_selector_input->addItems(template_names());
    template_selector_input->setCurrentIndex(0);
    guard_wheel(template_selector_input);

    // Row numbers are written out by hand, so a field inserted in the middle means renumbering the
    // rows below it.
    add_row(grid, 0, QStringLiteral("Business Name"), business_name_input, box);
    add_row(grid, 1, QStringLiteral("Tagline"), tagline_input, box);
    add_row(grid, 2, QStringLiteral("Address"), address_input, box);
    add_row(grid, 3, QStringLiteral("Email"), email_input, box);
    add_row(grid, 4, QStringLiteral("Phone"), phone_input, box);
    add_row(grid, 5, QStringLiteral("TIN / Tax ID"), tin_input, box);
    add_row(grid, 6, QStringLiteral("CAC Number"), cac_input, box);
    add_row(grid, 7, QStringLiteral("Website"), website_input, box);
    add_row(grid, 8, QStringLiteral("Header Line"), business_header_line_input, box);
    add_row(grid, 9, QStringLiteral("Currency"), currency_selector_input, box);
    add_row(grid, 10, QStringLiteral("Receipt Template"), template_selector_input, box);
    // Here the grid is nested in a vertical layout instead of being the box's own layout, which
    // leaves a place for the button row under the fields.
    box_layout->addLayout(grid);
    box_layout->addSpacing(6);

    auto *buttons = new QHBoxLayout;
    save_profile_btn = new QPushButton(QStringLiteral("Save Business Profile"), box);
    // The clicked signal carries a checked flag, which the lambda drops. Passing this as the
    // context object ends the connection when the ReceiptApp is destroyed, so the captured pointer
    // is not used afterwards.
    connect(save_profile_btn, &QPushButton::clicked, this, [this] { save_business_profile(); });
    load_profile_btn = secondary_button(QStringLiteral("Load Business Profile"), box);
    connect(load_profile_btn, &QPushButton::clicked, this, [this] { load_business_profile(); });
    buttons->addWidget(save_profile_btn);
    buttons->addWidget(load_profile_btn);
    box_layout->addLayout(buttons);
    return box;
}

QWidget *ReceiptApp::build_customer_box()
{
    auto *box = new QGroupBox(QStringLiteral("Customer / Invoice / Payment Information"));
    auto *grid = form_grid();
    box->setLayout(grid);

    customer_search_input = line_edit(QStringLiteral("Search customer..."), box);
    customer_selector_input = new QComboBox(box);
    // Entry 0 is a prompt, not a customer, so code that reads the index or text of this box has to
    // tell it apart from a real name.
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
    // The case of these entries does not matter for the receipt, since generate_receipt
    // upper-cases the chosen text for both the page and the history.
    document_type_input->addItems(document_types());
    document_type_input->setCurrentIndex(0);
    guard_wheel(document_type_input);
    // Left blank, this field is filled by generate_receipt with the next number it draws.
    invoice_number_input = line_edit(QStringLiteral("Enter document number (optional)"), box);
    // The starting date comes from the same clock() that stamps the generated files, so both
    // follow one source of time. It is read once, when the box is built.
    date_input = new QDateEdit(clock().now().date(), box);
    date_input->setCalendarPopup(true);
    guard_wheel(date_input);

    amount_words_input = new QTextEdit(box);
    amount_words_input->setPlaceholderText(QStringLiteral("Amount in words"));
    amount_words_input->setFixedHeight(90);
    // By default Tab would insert a tab character in a text edit. With this set it moves to the
    // next field, as it does in the line edits around it.
    amount_words_input->setTabChangesFocus(true);

    account_name_input = line_edit(QStringLiteral("Enter account name (optional)"), box);
    account_number_input = line_edit(QStringLiteral("Enter account number (optional)"), box);
    bank_name_input = line_edit(QStringLiteral("Enter bank name (optional)"), box);

    receipt_notes_input = new QTextEdit(box);
    // A placeholder is not content: toPlainText stays empty while it shows, so the example never
    // reaches a receipt. Its line breaks mirror how typed notes are used, one page line for each
    // non-blank line.
    receipt_notes_input->setPlaceholderText(
        QStringLiteral("Optional receipt notes / terms.\nExample:\nGoods sold are not returnable.\n"
                       "No refund after payment.\nThank you for your patronage."));
    receipt_notes_input->setFixedHeight(90);
    receipt_notes_input->setTabChangesFocus(true);

    // Ticking this is not enough by itself; generate_receipt also wants at least one of the three
    // account fields filled.
    show_payment_details_checkbox
        = new QCheckBox(QStringLiteral("Show Payment Details on Receipt"), box);
    show_payment_details_checkbox->setChecked(false);

    add_row(grid, 0, QStringLiteral("Search Customer"), customer_search_input, box);
    add_row(grid, 1, QStringLiteral("Saved Customers"), customer_selector_input, box);
    add_row(grid, 2, QStringLiteral("Customer Name"), customer_name_input, box);
    add_row(grid, 3, QStringLiteral("Customer Phone"), customer_phone_input, box);
    // The buttons form a layout, not a single labelled widget, so they go into the grid directly,
    // in column 1 with column 0 left empty.
    grid->addLayout(customer_buttons, 4, 1);
    add_row(grid, 5, QStringLiteral("Document Type"), document_type_input, box);
    add_row(grid, 6, QStringLiteral("Document Number"), invoice_number_input, box);
    add_row(grid, 7, QStringLiteral("Invoice Date"), date_input, box);
    add_row(grid, 8, QStringLiteral("Amount in Words"), amount_words_input, box);
    add_row(grid, 9, QStringLiteral("Account Name"), account_name_input, box);
    add_row(grid, 10, QStringLiteral("Account Number"), account_number_input, box);
    add_row(grid, 11, QStringLiteral("Bank Name"), bank_name_input, box);
    add_row(grid, 12, QStringLiteral("Receipt Notes / Terms"), receipt_notes_input, box);
    // The check box carries its own text, so it spans both columns instead of taking a label.
    grid->addWidget(show_payment_details_checkbox, 13, 0, 1, 2);
    return box;
}

QWidget *ReceiptApp::build_logo_box()
{
    auto *box = new QGroupBox(QStringLiteral("Business Logo"));
    box->setMaximumHeight(180);
    auto *layout = new QHBoxLayout(box);
    layout->setSpacing(14);

    auto *button_column = new QVBoxLayout;
    button_column->setSpacing(10);
    upload_logo_btn = new QPushButton(QStringLiteral("Upload Logo"), box);
    connect(upload_logo_btn, &QPushButton::clicked, this, [this] { upload_logo(); });
    button_column->addWidget(upload_logo_btn);
    button_column->addStretch();
    layout->addLayout(button_column);

    logo_preview_frame = new QFrame(box);
    logo_preview_frame->setObjectName(QStringLiteral("LogoPreviewFrame"));
    // The frame's 170 pixels less two margins of 10 leave 150 for the label, enough for the 140 by
    // 140 box into which show_logo_preview fits the picture. Change these sizes together.
    logo_preview_frame->setFixedSize(170, 170);
    auto *frame_layout = new QVBoxLayout(logo_preview_frame);
    frame_layout->setContentsMargins(10, 10, 10, 10);
    // A QLabel holds either text or a picture, so this text disappears once show_logo_preview sets
    // a pixmap. An image that cannot be decoded clears it too.
    logo_preview = new QLabel(QStringLiteral("No Logo Uploaded"), logo_preview_frame);
    logo_preview->setAlignment(Qt::AlignCenter);
    // A widget's own style sheet wins over inherited ones, so a border or background styled for
    // the frame does not show up again on the label inside it.
    logo_preview->setStyleSheet(
        QStringLiteral("border: none; background: transparent; font-weight: 600; color: #64748b;"));
    frame_layout->addWidget(logo_preview);
    layout->addWidget(logo_preview_frame);

    auto *hint_column = new QVBoxLayout;
    hint_column->setSpacing(6);
    logo_hint_title = new QLabel(QStringLiteral("Brand Preview"), box);
    logo_hint_title->setStyleSheet(
        QStringLiteral("font-size: 16px; font-weight: 700; color: #0f172a;"));
    logo_hint_text = new QLabel(
        QStringLiteral("Your uploaded logo will be used in the app preview and receipt output."),
        box);
    // Without wrapping, the label would ask for the width of the whole sentence on one line and
    // widen the column.
    logo_hint_text->setWordWrap(true);
    logo_hint_text->setObjectName(QStringLiteral("SectionHint"));
    hint_column->addWidget(logo_hint_title);
    hint_column->addWidget(logo_hint_text);
    hint_column->addStretch();
    layout->addLayout(hint_column);
    layout->addStretch();
    return box;
}
