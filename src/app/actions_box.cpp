// The actions box: the document buttons, the output buttons, the folders and support.

#include "app/receipt_app.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/form_widgets.h"
#include "app/wrapping_label.h"
#include "app/wrapping_row_layout.h"
#include "storage/folders.h"

// Builds the box from top to bottom in the order of the add calls and keeps its buttons and labels
// in members, so they can be reached after this returns. The box is returned without a parent:
// whoever places it takes over ownership, and the children go with it. The folder labels copy
// output_folder and data_folder as they are now, so both must be set before this call, and a later
// change shows only when the label's text is set again.
QWidget *ReceiptApp::build_actions_box()
{
    auto *box = new QGroupBox(QStringLiteral("Actions"));
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(10);

    // Created without a parent; addLayout below hands the row to the box's layout, which then owns
    // it. The buttons are given the box as parent from the start, so they belong to it even before
    // the row is attached.
    auto *primary_row = new WrappingRowLayout;
    primary_row->setSpacing(10);
    generate_btn = new QPushButton(QStringLiteral("Generate Receipt"), box);
    // The hover rule changes only the background; text colour, radius and padding still come from
    // the first rule.
    generate_btn->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #1d4ed8; color: white; font-weight: bold; "
                       "border-radius: 10px; padding: 12px; }"
                       "QPushButton:hover { background-color: #1e40af; }"));
    connect(generate_btn, &QPushButton::clicked, this, &ReceiptApp::generate_receipt);
    preview_btn = secondary_button(QStringLiteral("Preview Receipt"), box);
    connect(preview_btn, &QPushButton::clicked, this, &ReceiptApp::preview_receipt);
    history_btn = secondary_button(QStringLiteral("View Receipt History"), box);
    connect(history_btn, &QPushButton::clicked, this, &ReceiptApp::view_receipt_history);
    open_document_btn = secondary_button(QStringLiteral("Open Document\u2026"), box);
    connect(open_document_btn, &QPushButton::clicked, this, &ReceiptApp::open_document);
    clear_btn = secondary_button(QStringLiteral("Clear Form"), box);
    connect(clear_btn, &QPushButton::clicked, this, &ReceiptApp::clear_form);
    // This list decides the order on screen, while Qt's default Tab order follows creation, so a
    // button moved here should be moved above as well.
    for (QPushButton *button :
        { generate_btn, preview_btn, history_btn, open_document_btn, clear_btn })
        primary_row->addWidget(button);
    layout->addLayout(primary_row);

    auto *tools_row = new WrappingRowLayout;
    tools_row->setSpacing(10);
    open_folder_btn = secondary_button(QStringLiteral("Open Output Folder"), box);
    connect(open_folder_btn, &QPushButton::clicked, this, &ReceiptApp::open_output_folder);
    open_latest_folder_btn = secondary_button(QStringLiteral("Open Latest Receipt Folder"), box);
    connect(open_latest_folder_btn, &QPushButton::clicked, this,
        &ReceiptApp::open_latest_receipt_folder);
    open_last_pdf_btn = secondary_button(QStringLiteral("Open Last PDF"), box);
    connect(open_last_pdf_btn, &QPushButton::clicked, this, &ReceiptApp::open_last_pdf);
    open_last_png_btn = secondary_button(QStringLiteral("Open Last PNG"), box);
    connect(open_last_png_btn, &QPushButton::clicked, this, &ReceiptApp::open_last_png);
    for (QPushButton *button :
        { open_folder_btn, open_latest_folder_btn, open_last_pdf_btn, open_last_png_btn })
        tools_row->addWidget(button);
    layout->addLayout(tools_row);

    // Declarations without a selector, so they apply directly to whichever label receives them.
    const QString folder_look = QStringLiteral("font-size: 11px; color: #64748b;");
    // Plain text, never markup; a folder path may be one long word, which these labels break
    // rather than widen the column.
    output_folder_label = new WrappingLabel(box);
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
    // These two are plain buttons, so styling done in secondary_button does not reach them. The
    // leading symbol lies beyond U+FFFF and takes two QChars, which matters to code that cuts or
    // indexes the text.
    support_btn = new QPushButton(QStringLiteral("\U0001F4AC Contact Support"), box);
    connect(support_btn, &QPushButton::clicked, this, &ReceiptApp::open_whatsapp);
    whatsapp_btn = new QPushButton(QStringLiteral("\U0001F4F2 Send via WhatsApp"), box);
    connect(whatsapp_btn, &QPushButton::clicked, this, &ReceiptApp::send_whatsapp_message);
    support_row->addWidget(support_btn);
    support_row->addWidget(whatsapp_btn);
    layout->addLayout(support_row);

    brand_label = new QLabel(QStringLiteral("Powered by Norvale"), box);
    // The vertical layout stretches the label across the box, so the text has to be centred inside
    // it.
    brand_label->setAlignment(Qt::AlignCenter);
    brand_label->setStyleSheet(
        QStringLiteral("color: #94a3b8; font-size: 11px; padding-top: 4px;"));
    layout->addWidget(brand_label);
    return box;
}
