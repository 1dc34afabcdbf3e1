/*
 * Builds the items table, totals, actions and preview card of the right column, plus the utility
 * bar, and connects their signals to ReceiptApp methods. An edited cell leads to
 * on_table_item_changed and a changed VAT percentage to update_totals, while the read-only totals
 * fields hold the texts that generate_receipt later parses and records. The preview labels are
 * created empty and get their contents from update_live_preview. Since the widgets are shared
 * through members, each builder has to run before the methods that use its widgets.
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
#include "app/receipt_table_delegate.h"
#include "app/wrapping_label.h"
#include "app/wrapping_row_layout.h"
#include "storage/folders.h"

// The right column (items, totals, actions, preview) and the utility bar under the form.

QWidget *ReceiptApp::build_items_box()
{
    auto *box = new QGroupBox(QStringLiteral("Goods / Services"));
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(10);

    // The column order is a contract with the rest of the class: unusable_number_problem reads the
    // rate from column 2 and the amount from column 3. Creating the table with 8 rows does not
    // create cell items, so item() returns null for a cell until something is put there.
    items_table = new QTableWidget(8, 4, box);
    items_table->setHorizontalHeaderLabels({ QStringLiteral("Qty"), QStringLiteral("Description"),
        QStringLiteral("Rate"), QStringLiteral("Amount") });
    QHeaderView *header = items_table->horizontalHeader();
    // The three number columns take the width of their contents and the description gets what is
    // left. The sections must exist before their modes can be set, which the column count given to
    // the constructor ensures.
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    // A stretched last section would override the mode just set for Amount and compete with
    // Description for the spare width.
    header->setStretchLastSection(false);
    style_table();
    // itemChanged is emitted for changes made by code as well as by the user, so a method that
    // writes cells sets off on_table_item_changed too, unless it blocks the table's signals.
    connect(items_table, &QTableWidget::itemChanged, this,
        [this](QTableWidgetItem *item) { on_table_item_changed(item); });
    layout->addWidget(items_table);
    return box;
}

void ReceiptApp::style_table()
{
    // Works on the table that build_items_box has just created, so it cannot be called before
    // items_table is assigned.
    items_table->setFont(QFont(QStringLiteral("Segoe UI"), 10));
    // Together with single selection this lets the user select one cell at a time, not whole rows
    // or ranges.
    items_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    items_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on a double click, on the platform's edit key or on a click on a cell that is
    // already selected. Typing a character is not among the triggers.
    items_table->setEditTriggers(QAbstractItemView::DoubleClicked
        | QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    items_table->setShowGrid(true);
    items_table->setAlternatingRowColors(false);
    // The rows are given a fixed height of 38 below, which leaves no room for wrapped lines of a
    // long description.
    items_table->setWordWrap(false);
    items_table->setCornerButtonEnabled(false);
    items_table->verticalHeader()->setVisible(false);
    items_table->horizontalHeader()->setMinimumHeight(42);
    items_table->setMinimumHeight(400);
    // Covers only the rows that exist now. A row added later gets the header's default height
    // unless it is set there as well.
    for (int row = 0; row < items_table->rowCount(); ++row)
        items_table->setRowHeight(row, 38);
    items_table->setStyleSheet(QStringLiteral(
        "QTableWidget::item { padding: 6px; }"
        "QTableWidget::item:selected { background-color: #dbeafe; color: #0f172a; }"));
    // setItemDelegate does not take ownership of the delegate, which is why the table is handed to
    // its constructor.
    items_table->setItemDelegate(new ReceiptTableDelegate(items_table));
}

QWidget *ReceiptApp::build_totals_box()
{
    auto *box = new QGroupBox(QStringLiteral("Totals"));
    auto *grid = form_grid();
    box->setLayout(grid);

    // The starting "0" is given to the constructor, before the signal is connected, so it does not
    // set off update_totals. At that moment the subtotal, VAT amount and gross total fields have
    // not been created yet.
    vat_percent_input = new QLineEdit(QStringLiteral("0"), box);
    connect(vat_percent_input, &QLineEdit::textChanged, this, [this] { update_totals(); });
    subtotal_input = new QLineEdit(box);
    // Read-only stops the user from typing but not code from calling setText. The three result
    // fields start out empty, and generate_receipt records an empty one as "0.00".
    subtotal_input->setReadOnly(true);
    vat_amount_input = new QLineEdit(box);
    vat_amount_input->setReadOnly(true);
    gross_total_input = new QLineEdit(box);
    gross_total_input->setReadOnly(true);

    // Two label and field pairs share each grid row, in columns 0 and 1 and in columns 2 and 3.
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

QWidget *ReceiptApp::build_actions_box()
{
    auto *box = new QGroupBox(QStringLiteral("Actions"));
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(10);

    auto *primary_row = new WrappingRowLayout;
    primary_row->setSpacing(10);
    generate_btn = new QPushButton(QStringLiteral("Generate Receipt"), box);
    // This sheet belongs to the one button, so its blue look stays apart from the buttons made by
    // secondary_button. It has rules for the normal and hover states only.
    generate_btn->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #1d4ed8; color: white; font-weight: bold; "
                       "border-radius: 10px; padding: 12px; }"
                       "QPushButton:hover { background-color: #1e40af; }"));
    connect(generate_btn, &QPushButton::clicked, this, [this] { generate_receipt(); });
    preview_btn = secondary_button(QStringLiteral("Preview Receipt"), box);
    // Preview shows the PNG of the last generated receipt, not what is in the form now; with no
    // such file, preview_receipt only tells the user so.
    connect(preview_btn, &QPushButton::clicked, this, [this] { preview_receipt(); });
    history_btn = secondary_button(QStringLiteral("View Receipt History"), box);
    connect(history_btn, &QPushButton::clicked, this, [this] { view_receipt_history(); });
    clear_btn = secondary_button(QStringLiteral("Clear Form"), box);
    connect(clear_btn, &QPushButton::clicked, this, [this] { clear_form(); });
    // The list is read when the loop starts, so all four buttons must have been created by then.
    // Its order is the order in the row.
    for (QPushButton *button : { generate_btn, preview_btn, history_btn, clear_btn })
        primary_row->addWidget(button);
    layout->addLayout(primary_row);

    auto *tools_row = new WrappingRowLayout;
    tools_row->setSpacing(10);
    open_folder_btn = secondary_button(QStringLiteral("Open Output Folder"), box);
    connect(open_folder_btn, &QPushButton::clicked, this, [this] { open_output_folder(); });
    open_latest_folder_btn = secondary_button(QStringLiteral("Open Latest Receipt Folder"), box);
    connect(open_latest_folder_btn, &QPushButton::clicked, this,
        [this] { open_latest_receipt_folder(); });
    open_last_pdf_btn = secondary_button(QStringLiteral("Open Last PDF"), box);
    connect(open_last_pdf_btn, &QPushButton::clicked, this, [this] { open_last_pdf(); });
    open_last_png_btn = secondary_button(QStringLiteral("Open Last PNG"), box);
    connect(open_last_png_btn, &QPushButton::clicked, this, [this] { open_last_png(); });
    for (QPushButton *button :
        { open_folder_btn, open_latest_folder_btn, open_last_pdf_btn, open_last_png_btn })
        tools_row->addWidget(button);
    layout->addLayout(tools_row);

    const QString folder_look = QStringLiteral("font-size: 11px; color: #64748b;");
    // Plain text, never markup; a folder path may be one long word, which these labels break
    // rather than widen the column.
    output_folder_label = new WrappingLabel(box);
    // The label takes a snapshot of output_folder, as the next one does of data_folder. Both
    // members must be set before this box is built, and the texts have to be set again when a
    // folder changes.
    output_folder_label->setText(
        QStringLiteral("Output Folder: ") + absolute_folder_text(output_folder));
    output_folder_label->setStyleSheet(folder_look);
    data_folder_label = new WrappingLabel(box);
    data_folder_label->setText(QStringLiteral("Data Folder: ") + absolute_folder_text(data_folder));
    data_folder_label->setStyleSheet(folder_look);
    layout->addWidget(output_folder_label);
    layout->addWidget(data_folder_label);

    auto *support_row = new WrappingRowLayout;
    support_row->setSpacing(10);
    // The emoji is written as an escape, so the source stays plain ASCII. In a QString it takes
    // two UTF-16 units.
    support_btn = new QPushButton(QStringLiteral("\U0001F4AC Contact Support"), box);
    connect(support_btn, &QPushButton::clicked, this, [this] { open_whatsapp(); });
    whatsapp_btn = new QPushButton(QStringLiteral("\U0001F4F2 Send via WhatsApp"), box);
    connect(whatsapp_btn, &QPushButton::clicked, this, [this] { send_whatsapp_message(); });
    support_row->addWidget(support_btn);
    support_row->addWidget(whatsapp_btn);
    layout->addLayout(support_row);

    brand_label = new QLabel(QStringLiteral("Powered by Norvale"), box);
    brand_label->setAlignment(Qt::AlignCenter);
    brand_label->setStyleSheet(
        QStringLiteral("color: #94a3b8; font-size: 11px; padding-top: 4px;"));
    layout->addWidget(brand_label);
    return box;
}

QWidget *ReceiptApp::build_preview_box()
{
    // Assigned before anything else because card_text reads this member through the captured this
    // and uses it as the parent of the labels.
    preview_box_ref = new QGroupBox(QStringLiteral("Live Mini Preview"));
    auto *layout = new QVBoxLayout(preview_box_ref);
    layout->setSpacing(8);

    preview_logo = new QLabel(preview_box_ref);
    // The card logo is scaled to fit 100 by 60, which leaves at least 10 pixels free on each side.
    // The fixed size also keeps the card from shifting when a picture and the "No Logo" text trade
    // places.
    preview_logo->setFixedSize(120, 80);
    preview_logo->setAlignment(Qt::AlignCenter);
    // The card's texts fit the card whatever is typed: long ones wrap, and past a few lines end
    // in an ellipsis, so the columns never move while typing.
    const auto card_text = [this](Qt::Alignment alignment, int line_limit) {
        auto *label = new WrappingLabel(preview_box_ref);
        label->setAlignment(alignment);
        label->set_line_limit(line_limit);
        return label;
    };
    // The second argument is the line limit: 2 for names and the tagline, 1 for the document
    // number, 6 for the notes.
    preview_business_name = card_text(Qt::AlignCenter, 2);
    preview_tagline = card_text(Qt::AlignCenter, 2);
    // This one is an ordinary QLabel without a line limit. update_live_preview also gives it a
    // sheet of its own to colour it with the card's accent.
    preview_doc_type = new QLabel(preview_box_ref);
    preview_doc_type->setAlignment(Qt::AlignCenter);
    preview_customer = card_text(Qt::AlignLeft | Qt::AlignVCenter, 2);
    preview_doc_number = card_text(Qt::AlignLeft | Qt::AlignVCenter, 1);
    preview_template = card_text(Qt::AlignLeft | Qt::AlignVCenter, 2);
    preview_notes = card_text(Qt::AlignLeft | Qt::AlignVCenter, 6);

    layout->addWidget(preview_logo, 0, Qt::AlignHCenter);
    // The list mixes WrappingLabel and QLabel pointers, so the loop names the common base type.
    // The labels appear on the card in this order, under the logo.
    for (QLabel *label : { preview_business_name, preview_tagline, preview_doc_type,
             preview_customer, preview_doc_number, preview_template, preview_notes })
        layout->addWidget(label);
    return preview_box_ref;
}

QWidget *ReceiptApp::build_utility_bar()
{
    utility_bar = new QFrame;
    utility_bar->setObjectName(QStringLiteral("UtilityBar"));
    auto *layout = new QHBoxLayout(utility_bar);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(10);

    choose_output_folder_btn
        = secondary_button(QStringLiteral("Choose Output Folder"), utility_bar);
    connect(
        choose_output_folder_btn, &QPushButton::clicked, this, [this] { choose_output_folder(); });
    choose_data_folder_btn = secondary_button(QStringLiteral("Choose Data Folder"), utility_bar);
    connect(choose_data_folder_btn, &QPushButton::clicked, this, [this] { choose_data_folder(); });
    archive_old_receipts_btn
        = secondary_button(QStringLiteral("Archive Old Receipts"), utility_bar);
    connect(
        archive_old_receipts_btn, &QPushButton::clicked, this, [this] { archive_old_receipts(); });
    layout->addWidget(choose_output_folder_btn);
    layout->addWidget(choose_data_folder_btn);
    layout->addWidget(archive_old_receipts_btn);
    // The stretch takes the spare width, so the buttons stay together at the left when the window
    // grows.
    layout->addStretch();
    return utility_bar;
}
