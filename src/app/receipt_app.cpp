#include "app/receipt_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/preview_logo_cache.h"
#include "app/receipt_table_delegate.h"
#include "app/resource_path.h"
#include "app/theme_sheets.h"
#include "model/currency.h"
#include "storage/folders.h"

namespace {

QLineEdit *line_edit(const QString &placeholder, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    return edit;
}

QPushButton *secondary_button(const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QStringLiteral("SecondaryButton"));
    return button;
}

QGridLayout *form_grid()
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    return grid;
}

// The folder as the user should read it in the start-up warning, with why it failed.
std::optional<QString> create_folder(const QString &path)
{
    const FolderResult made = make_folder(path);
    if (made.ok())
        return std::nullopt;
    return absolute_folder_text(path) + QStringLiteral(": ") + made.error;
}

void add_row(QGridLayout *grid, int row, const QString &label, QWidget *field, QWidget *parent)
{
    grid->addWidget(new QLabel(label, parent), row, 0);
    grid->addWidget(field, row, 1);
}

} // namespace

ReceiptApp::ReceiptApp(PlatformSeams seams, QWidget *parent)
    : QWidget(parent), seams_(std::move(seams))
{
    if (!seams_.prompter)
        seams_.prompter = std::make_shared<QtPrompter>();
    if (!seams_.opener)
        seams_.opener = std::make_shared<PlatformDesktopOpener>();
    if (!seams_.clock)
        seams_.clock = std::make_shared<SystemClock>();

    logo_path.clear();
    data_folder = get_default_user_data_dir();
    settings_file = QDir(data_folder).filePath(QStringLiteral("app_settings.json"));
    output_folder = get_default_user_output_dir();
    profile_file = QDir(data_folder).filePath(QStringLiteral("business_profile.json"));
    history_file = QDir(data_folder).filePath(QStringLiteral("receipt_history.json"));
    customers_file = QDir(data_folder).filePath(QStringLiteral("saved_customers.json"));
    updating_table = false;
    last_generated_image_path.clear();
    last_generated_pdf_path.clear();
    current_theme = QStringLiteral("light");

    // The default data folder exists after every start, even when the settings move it.
    const QString default_data_folder = data_folder;
    if (auto failure = create_folder(default_data_folder))
        startup_folder_problems << *failure;

    load_app_settings();

    for (const QString &folder : {output_folder, data_folder}) {
        if (auto failure = create_folder(folder); failure && !startup_folder_problems.contains(*failure))
            startup_folder_problems << *failure;
    }

    init_ui();
}

ReceiptApp::~ReceiptApp() = default;

void ReceiptApp::derive_data_files()
{
    const QDir dir(data_folder);
    settings_file = dir.filePath(QStringLiteral("app_settings.json"));
    profile_file = dir.filePath(QStringLiteral("business_profile.json"));
    history_file = dir.filePath(QStringLiteral("receipt_history.json"));
    customers_file = dir.filePath(QStringLiteral("saved_customers.json"));
}

void ReceiptApp::init_ui()
{
    setWindowTitle(QStringLiteral("Ledgerine"));
    setWindowIcon(QIcon(resource_path(QStringLiteral("icon.png"))));
    resize(1440, 920);
    setMinimumSize(1240, 820);

    apply_theme();

    auto *root_layout = new QVBoxLayout(this);
    root_layout->setContentsMargins(14, 14, 14, 14);

    auto *scroll_area = new QScrollArea(this);
    scroll_area->setWidgetResizable(true);
    auto *scroll_widget = new QWidget;
    auto *main_layout = new QVBoxLayout(scroll_widget);
    main_layout->setContentsMargins(8, 8, 8, 18);
    main_layout->setSpacing(14);

    main_layout->addWidget(build_header());

    auto *body_layout = new QHBoxLayout;
    body_layout->setSpacing(14);
    auto *left_col = new QVBoxLayout;
    left_col->setSpacing(12);
    left_col->addWidget(build_business_box());
    left_col->addWidget(build_customer_box());
    left_col->addWidget(build_logo_box());
    left_col->addStretch();
    auto *right_col = new QVBoxLayout;
    right_col->setSpacing(14);
    right_col->addWidget(build_items_box());
    right_col->addWidget(build_totals_box());
    right_col->addWidget(build_actions_box());
    right_col->addWidget(build_preview_box());
    right_col->addStretch();
    body_layout->addLayout(left_col, 4);
    body_layout->addLayout(right_col, 6);
    main_layout->addLayout(body_layout);

    scroll_area->setWidget(scroll_widget);
    root_layout->addWidget(scroll_area);
    root_layout->addWidget(build_utility_bar());

    connect_watched_fields();

    load_customers_into_dropdown();
    update_theme_dependent_widgets();
    update_live_preview();
}

QWidget *ReceiptApp::build_header()
{
    auto *top_banner = new QFrame;
    top_banner->setObjectName(QStringLiteral("TopBanner"));
    top_banner->setFixedHeight(86);
    auto *banner_layout = new QHBoxLayout(top_banner);
    banner_layout->setContentsMargins(20, 12, 20, 12);
    banner_layout->setSpacing(16);

    auto *header_left = new QHBoxLayout;
    header_left->setSpacing(12);
    header_icon = new QLabel(top_banner);
    header_icon->setObjectName(QStringLiteral("HeaderIconFrame"));
    header_icon->setFixedSize(56, 56);
    header_icon->setAlignment(Qt::AlignCenter);
    const QString icon_file = resource_path(QStringLiteral("icon.png"));
    if (QFileInfo::exists(icon_file)) {
        header_icon->setPixmap(
            QPixmap(icon_file).scaled(36, 36, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        header_icon->setText(QStringLiteral("LD"));
        header_icon->setStyleSheet(QStringLiteral(
            "background: #eef4ff; color: #153e96; border: 1px solid #d9e3f0; "
            "border-radius: 14px; font-size: 22px; font-weight: 800;"));
    }
    header_left->addWidget(header_icon);

    auto *title_block = new QVBoxLayout;
    title_block->setSpacing(1);
    title = new QLabel(QStringLiteral("Ledgerine"), top_banner);
    title->setObjectName(QStringLiteral("AppTitle"));
    subtitle = new QLabel(QStringLiteral("Smart Receipt & Invoice Generator"), top_banner);
    subtitle->setObjectName(QStringLiteral("AppSubtitle"));
    brand_note = new QLabel(QStringLiteral("by Norvale"), top_banner);
    brand_note->setStyleSheet(
        QStringLiteral("font-size: 12px; font-weight: 600; color: #94a3b8;"));
    for (QLabel *label : {title, subtitle, brand_note})
        title_block->addWidget(label, 0, Qt::AlignLeft);
    header_left->addLayout(title_block);

    auto *header_right = new QHBoxLayout;
    header_right->setSpacing(10);
    header_right->addStretch();
    status_label = new QLabel(QStringLiteral("\u25CF Ready"), top_banner);
    header_right->addWidget(status_label);
    theme_toggle_btn = secondary_button(QString(), top_banner);
    theme_toggle_btn->setText(theme_button_caption(theme_from_name(current_theme)));
    connect(theme_toggle_btn, &QPushButton::clicked, this, [this] { toggle_theme(); });
    header_right->addWidget(theme_toggle_btn);
    edition_badge = new QLabel(QStringLiteral("Professional Edition"), top_banner);
    edition_badge->setAlignment(Qt::AlignCenter);
    edition_badge->setFixedHeight(30);
    header_right->addWidget(edition_badge);

    banner_layout->addLayout(header_left, 1);
    banner_layout->addLayout(header_right);
    return top_banner;
}

QWidget *ReceiptApp::build_business_box()
{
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
    business_header_line_input = line_edit(QStringLiteral("Enter business category/header line"), box);

    currency_selector_input = new QComboBox(box);
    for (const CurrencyEntry &entry : currencies())
        currency_selector_input->addItem(entry.display_name);
    currency_selector_input->setCurrentText(kDefaultCurrencyName);

    template_selector_input = new QComboBox(box);
    template_selector_input->addItems({QStringLiteral("Classic Blue"),
                                       QStringLiteral("Minimal Clean"),
                                       QStringLiteral("Premium Corporate")});
    template_selector_input->setCurrentIndex(0);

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
    box_layout->addLayout(grid);
    box_layout->addSpacing(6);

    auto *buttons = new QHBoxLayout;
    save_profile_btn = new QPushButton(QStringLiteral("Save Business Profile"), box);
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
    customer_selector_input->addItem(QStringLiteral("Select saved customer"));
    customer_name_input = line_edit(QStringLiteral("Enter customer name"), box);
    customer_phone_input = line_edit(QStringLiteral("Enter customer phone (e.g. 08012345678)"), box);

    auto *customer_buttons = new QHBoxLayout;
    save_customer_btn = secondary_button(QStringLiteral("Save Customer"), box);
    delete_customer_btn = secondary_button(QStringLiteral("Delete Customer"), box);
    customer_buttons->addWidget(save_customer_btn);
    customer_buttons->addWidget(delete_customer_btn);

    document_type_input = new QComboBox(box);
    document_type_input->addItems({QStringLiteral("Invoice"), QStringLiteral("Receipt"),
                                   QStringLiteral("Proforma Invoice"),
                                   QStringLiteral("Sales Receipt")});
    document_type_input->setCurrentIndex(0);
    invoice_number_input = line_edit(QStringLiteral("Enter document number (optional)"), box);
    date_input = new QDateEdit(clock().now().date(), box);
    date_input->setCalendarPopup(true);

    amount_words_input = new QTextEdit(box);
    amount_words_input->setPlaceholderText(QStringLiteral("Amount in words"));
    amount_words_input->setFixedHeight(90);

    account_name_input = line_edit(QStringLiteral("Enter account name (optional)"), box);
    account_number_input = line_edit(QStringLiteral("Enter account number (optional)"), box);
    bank_name_input = line_edit(QStringLiteral("Enter bank name (optional)"), box);

    receipt_notes_input = new QTextEdit(box);
    receipt_notes_input->setPlaceholderText(QStringLiteral(
        "Optional receipt notes / terms.\nExample:\nGoods sold are not returnable.\n"
        "No refund after payment.\nThank you for your patronage."));
    receipt_notes_input->setFixedHeight(90);

    show_payment_details_checkbox = new QCheckBox(QStringLiteral("Show Payment Details on Receipt"), box);
    show_payment_details_checkbox->setChecked(false);

    add_row(grid, 0, QStringLiteral("Search Customer"), customer_search_input, box);
    add_row(grid, 1, QStringLiteral("Saved Customers"), customer_selector_input, box);
    add_row(grid, 2, QStringLiteral("Customer Name"), customer_name_input, box);
    add_row(grid, 3, QStringLiteral("Customer Phone"), customer_phone_input, box);
    grid->addLayout(customer_buttons, 4, 1);
    add_row(grid, 5, QStringLiteral("Document Type"), document_type_input, box);
    add_row(grid, 6, QStringLiteral("Document Number"), invoice_number_input, box);
    add_row(grid, 7, QStringLiteral("Invoice Date"), date_input, box);
    add_row(grid, 8, QStringLiteral("Amount in Words"), amount_words_input, box);
    add_row(grid, 9, QStringLiteral("Account Name"), account_name_input, box);
    add_row(grid, 10, QStringLiteral("Account Number"), account_number_input, box);
    add_row(grid, 11, QStringLiteral("Bank Name"), bank_name_input, box);
    add_row(grid, 12, QStringLiteral("Receipt Notes / Terms"), receipt_notes_input, box);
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
    logo_preview_frame->setFixedSize(170, 170);
    auto *frame_layout = new QVBoxLayout(logo_preview_frame);
    frame_layout->setContentsMargins(10, 10, 10, 10);
    logo_preview = new QLabel(QStringLiteral("No Logo Uploaded"), logo_preview_frame);
    logo_preview->setAlignment(Qt::AlignCenter);
    logo_preview->setStyleSheet(QStringLiteral(
        "border: none; background: transparent; font-weight: 600; color: #64748b;"));
    frame_layout->addWidget(logo_preview);
    layout->addWidget(logo_preview_frame);

    auto *hint_column = new QVBoxLayout;
    hint_column->setSpacing(6);
    logo_hint_title = new QLabel(QStringLiteral("Brand Preview"), box);
    logo_hint_title->setStyleSheet(
        QStringLiteral("font-size: 16px; font-weight: 700; color: #0f172a;"));
    logo_hint_text = new QLabel(
        QStringLiteral("Your uploaded logo will be used in the app preview and receipt output."), box);
    logo_hint_text->setWordWrap(true);
    logo_hint_text->setObjectName(QStringLiteral("SectionHint"));
    hint_column->addWidget(logo_hint_title);
    hint_column->addWidget(logo_hint_text);
    hint_column->addStretch();
    layout->addLayout(hint_column);
    layout->addStretch();
    return box;
}

QWidget *ReceiptApp::build_items_box()
{
    auto *box = new QGroupBox(QStringLiteral("Goods / Services"));
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(10);

    items_table = new QTableWidget(8, 4, box);
    items_table->setHorizontalHeaderLabels({QStringLiteral("Qty"), QStringLiteral("Description"),
                                            QStringLiteral("Rate"), QStringLiteral("Amount")});
    QHeaderView *header = items_table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    header->setStretchLastSection(false);
    style_table();
    connect(items_table, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem *item) { on_table_item_changed(item); });
    layout->addWidget(items_table);
    return box;
}

void ReceiptApp::style_table()
{
    items_table->setFont(QFont(QStringLiteral("Segoe UI"), 10));
    items_table->setSelectionBehavior(QAbstractItemView::SelectItems);
    items_table->setSelectionMode(QAbstractItemView::SingleSelection);
    items_table->setEditTriggers(QAbstractItemView::DoubleClicked
                                 | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::SelectedClicked);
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

    vat_percent_input = new QLineEdit(QStringLiteral("0"), box);
    connect(vat_percent_input, &QLineEdit::textChanged, this, [this] { update_totals(); });
    subtotal_input = new QLineEdit(box);
    subtotal_input->setReadOnly(true);
    vat_amount_input = new QLineEdit(box);
    vat_amount_input->setReadOnly(true);
    gross_total_input = new QLineEdit(box);
    gross_total_input->setReadOnly(true);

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

    auto *primary_row = new QHBoxLayout;
    primary_row->setSpacing(10);
    generate_btn = new QPushButton(QStringLiteral("Generate Receipt"), box);
    generate_btn->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #1d4ed8; color: white; font-weight: bold; "
        "border-radius: 10px; padding: 12px; }"
        "QPushButton:hover { background-color: #1e40af; }"));
    connect(generate_btn, &QPushButton::clicked, this, [this] { generate_receipt(); });
    preview_btn = secondary_button(QStringLiteral("Preview Receipt"), box);
    connect(preview_btn, &QPushButton::clicked, this, [this] { preview_receipt(); });
    history_btn = secondary_button(QStringLiteral("View Receipt History"), box);
    connect(history_btn, &QPushButton::clicked, this, [this] { view_receipt_history(); });
    clear_btn = secondary_button(QStringLiteral("Clear Form"), box);
    connect(clear_btn, &QPushButton::clicked, this, [this] { clear_form(); });
    for (QPushButton *button : {generate_btn, preview_btn, history_btn, clear_btn})
        primary_row->addWidget(button);
    layout->addLayout(primary_row);

    auto *tools_row = new QHBoxLayout;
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
    for (QPushButton *button : {open_folder_btn, open_latest_folder_btn, open_last_pdf_btn,
                                open_last_png_btn})
        tools_row->addWidget(button);
    layout->addLayout(tools_row);

    const QString folder_look = QStringLiteral("font-size: 11px; color: #64748b;");
    output_folder_label = new QLabel(
        QStringLiteral("Output Folder: ") + absolute_folder_text(output_folder), box);
    output_folder_label->setTextFormat(Qt::PlainText); // a folder name is never markup
    output_folder_label->setWordWrap(true);
    output_folder_label->setStyleSheet(folder_look);
    data_folder_label = new QLabel(
        QStringLiteral("Data Folder: ") + absolute_folder_text(data_folder), box);
    data_folder_label->setTextFormat(Qt::PlainText);
    data_folder_label->setWordWrap(true);
    data_folder_label->setStyleSheet(folder_look);
    layout->addWidget(output_folder_label);
    layout->addWidget(data_folder_label);

    auto *support_row = new QHBoxLayout;
    support_row->setSpacing(10);
    support_btn = new QPushButton(QStringLiteral("\U0001F4AC Contact Support"), box);
    connect(support_btn, &QPushButton::clicked, this, [this] { open_whatsapp(); });
    whatsapp_btn = new QPushButton(QStringLiteral("\U0001F4F2 Send via WhatsApp"), box);
    connect(whatsapp_btn, &QPushButton::clicked, this, [this] { send_whatsapp_message(); });
    support_row->addWidget(support_btn);
    support_row->addWidget(whatsapp_btn);
    layout->addLayout(support_row);

    brand_label = new QLabel(QStringLiteral("Powered by Norvale"), box);
    brand_label->setAlignment(Qt::AlignCenter);
    brand_label->setStyleSheet(QStringLiteral("color: #94a3b8; font-size: 11px; padding-top: 4px;"));
    layout->addWidget(brand_label);
    return box;
}

QWidget *ReceiptApp::build_preview_box()
{
    preview_box_ref = new QGroupBox(QStringLiteral("Live Mini Preview"));
    auto *layout = new QVBoxLayout(preview_box_ref);
    layout->setSpacing(8);

    preview_logo = new QLabel(preview_box_ref);
    preview_logo->setFixedSize(120, 80);
    preview_logo->setAlignment(Qt::AlignCenter);
    preview_business_name = new QLabel(preview_box_ref);
    preview_business_name->setAlignment(Qt::AlignCenter);
    preview_tagline = new QLabel(preview_box_ref);
    preview_tagline->setAlignment(Qt::AlignCenter);
    preview_tagline->setWordWrap(true);
    preview_doc_type = new QLabel(preview_box_ref);
    preview_doc_type->setAlignment(Qt::AlignCenter);
    preview_customer = new QLabel(preview_box_ref);
    preview_customer->setWordWrap(true);
    preview_doc_number = new QLabel(preview_box_ref);
    preview_template = new QLabel(preview_box_ref);
    preview_notes = new QLabel(preview_box_ref);
    preview_notes->setWordWrap(true);

    layout->addWidget(preview_logo, 0, Qt::AlignHCenter);
    for (QLabel *label : {preview_business_name, preview_tagline, preview_doc_type,
                          preview_customer, preview_doc_number, preview_template, preview_notes})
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

    choose_output_folder_btn = secondary_button(QStringLiteral("Choose Output Folder"), utility_bar);
    connect(choose_output_folder_btn, &QPushButton::clicked, this, [this] { choose_output_folder(); });
    choose_data_folder_btn = secondary_button(QStringLiteral("Choose Data Folder"), utility_bar);
    connect(choose_data_folder_btn, &QPushButton::clicked, this, [this] { choose_data_folder(); });
    archive_old_receipts_btn = secondary_button(QStringLiteral("Archive Old Receipts"), utility_bar);
    connect(archive_old_receipts_btn, &QPushButton::clicked, this,
            [this] { archive_old_receipts(); });
    layout->addWidget(choose_output_folder_btn);
    layout->addWidget(choose_data_folder_btn);
    layout->addWidget(archive_old_receipts_btn);
    layout->addStretch();
    return utility_bar;
}

void ReceiptApp::connect_watched_fields()
{
    const auto refresh = [this] { update_live_preview(); };
    connect(business_name_input, &QLineEdit::textChanged, this, refresh);
    connect(tagline_input, &QLineEdit::textChanged, this, refresh);
    connect(customer_name_input, &QLineEdit::textChanged, this, refresh);
    connect(invoice_number_input, &QLineEdit::textChanged, this, refresh);
    connect(receipt_notes_input, &QTextEdit::textChanged, this, refresh);
    connect(document_type_input, &QComboBox::currentTextChanged, this, refresh);
    connect(template_selector_input, &QComboBox::currentTextChanged, this, refresh);
    connect(currency_selector_input, &QComboBox::currentTextChanged, this, [this] { update_totals(); });
    connect(currency_selector_input, &QComboBox::currentTextChanged, this, refresh);
    connect(save_customer_btn, &QPushButton::clicked, this, [this] { save_customer(); });
    connect(delete_customer_btn, &QPushButton::clicked, this, [this] { delete_selected_customer(); });
    connect(customer_selector_input, &QComboBox::currentIndexChanged, this,
            [this] { load_selected_customer(); });
    connect(customer_search_input, &QLineEdit::textChanged, this, [this] { filter_customers(); });
}
