/*
 * Starts the main window: it fills in the platform seams, settles the folders and data file paths,
 * then builds the form and wires its signals. The constructor runs these stages in a fixed order,
 * because the settings can replace the default folders and the widgets are built from the
 * resulting state. Folder failures are collected in startup_folder_problems instead of being shown
 * here. init_ui puts the boxes in a scrolling page, connects their fields once they exist, and
 * ends by filling the customer list and the preview card.
 */
#include "app/receipt_app.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/form_widgets.h"
#include "app/keyboard_order.h"
#include "app/preview_logo_cache.h"
#include "app/resource_path.h"
#include "app/screen_fit.h"
#include "app/theme_sheets.h"
#include "storage/folders.h"

namespace {

// The folder as the user should read it in the start-up warning, with why it failed.
std::optional<QString> create_folder(const QString &path)
{
    const FolderResult made = make_folder(path);
    if (made.ok())
        return std::nullopt;
    return absolute_folder_text(path) + QStringLiteral(": ") + made.error;
}

} // namespace

ReceiptApp::ReceiptApp(PlatformSeams seams, QWidget *parent)
    : QWidget(parent)
    , seams_(std::move(seams))
{
    // The accessors prompter(), opener() and clock() dereference these pointers unchecked, so the
    // gaps are filled before any other work. Each is filled on its own, so a caller can replace
    // just one.
    if (!seams_.prompter)
        seams_.prompter = std::make_shared<QtPrompter>();
    if (!seams_.opener)
        seams_.opener = std::make_shared<PlatformDesktopOpener>();
    if (!seams_.clock)
        seams_.clock = std::make_shared<SystemClock>();

    logo_path.clear();
    data_folder = get_default_user_data_dir();
    output_folder = get_default_user_output_dir();
    // This has to come before load_app_settings, so that settings_file already points into the
    // default data folder.
    derive_data_files();
    updating_table = false;
    last_generated_image_path.clear();
    last_generated_pdf_path.clear();
    current_theme = QStringLiteral("light");

    // The default data folder exists after every start, even when the settings move it.
    const QString default_data_folder = data_folder;
    // The path was copied because load_app_settings may change data_folder.
    if (auto failure = create_folder(default_data_folder))
        startup_folder_problems << *failure;

    load_app_settings();

    // These are the folders in force after the settings are read. If the data folder is still the
    // default and fails again with the same reason, the text is identical and is listed only once.
    for (const QString &folder : { output_folder, data_folder }) {
        if (auto failure = create_folder(folder);
            failure && !startup_folder_problems.contains(*failure))
            startup_folder_problems << *failure;
    }

    init_ui();
}

// Defined here, where PreviewLogoCache is a complete type; the unique_ptr member could not delete
// it from the header, which only declares it.
ReceiptApp::~ReceiptApp() = default;

// Needed again whenever data_folder changes, otherwise the four paths keep pointing into the old
// folder.
void ReceiptApp::derive_data_files()
{
    const DataFiles files = data_files_in(data_folder);
    settings_file = files.settings_file;
    profile_file = files.profile_file;
    history_file = files.history_file;
    customers_file = files.customers_file;
}

void ReceiptApp::init_ui()
{
    setWindowTitle(QStringLiteral("Ledgerine"));
    setWindowIcon(QIcon(resource_path(QStringLiteral("icon.png"))));
    keep_within_screen(*this);

    apply_theme();

    // Passing the window as parent installs this as its layout, so the scroll area and the utility
    // bar fill the window.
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
    // The columns share the width 4 to 6 as far as their minimum sizes allow: of 1000 free pixels,
    // about 400 go left and 600 right. The stretch ending each column keeps its boxes at the top.
    body_layout->addLayout(left_col, 4);
    body_layout->addLayout(right_col, 6);
    main_layout->addLayout(body_layout);

    // The scroll area takes ownership of the page, which was created without a parent.
    scroll_area->setWidget(scroll_widget);
    root_layout->addWidget(scroll_area);
    // Added beside the scroll area, not inside it, so the bar stays visible while the form
    // scrolls.
    root_layout->addWidget(build_utility_bar());

    // The field pointers are null until their boxes are built, so connecting comes after all the
    // build calls.
    connect_watched_fields();
    set_tab_order(*this);
    press_buttons_on_enter(this);

    load_customers_into_dropdown();
    update_theme_dependent_widgets();
    update_live_preview();
}

QWidget *ReceiptApp::build_header()
{
    auto *top_banner = new QFrame;
    top_banner->setObjectName(QStringLiteral("TopBanner"));
    // With margins of 12 above and below, 86 pixels leave 62 for the content, enough for the 56
    // pixel icon label.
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
    // Without the icon file the label shows two letters and gets its own colours and border.
    if (QFileInfo::exists(icon_file)) {
        header_icon->setPixmap(
            QPixmap(icon_file).scaled(36, 36, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        header_icon->setText(QStringLiteral("LD"));
        header_icon->setStyleSheet(
            QStringLiteral("background: #eef4ff; color: #153e96; border: 1px solid #d9e3f0; "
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
    brand_note->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: #94a3b8;"));
    for (QLabel *label : { title, subtitle, brand_note })
        title_block->addWidget(label, 0, Qt::AlignLeft);
    header_left->addLayout(title_block);

    auto *header_right = new QHBoxLayout;
    header_right->setSpacing(10);
    header_right->addStretch();
    status_label = new QLabel(QStringLiteral("\u25CF Ready"), top_banner);
    header_right->addWidget(status_label);
    theme_toggle_btn = secondary_button(QString(), top_banner);
    theme_toggle_btn->setText(theme_button_caption(theme_from_name(current_theme)));
    connect(theme_toggle_btn, &QPushButton::clicked, this, &ReceiptApp::toggle_theme);
    header_right->addWidget(theme_toggle_btn);
    edition_badge = new QLabel(QStringLiteral("Professional Edition"), top_banner);
    edition_badge->setAlignment(Qt::AlignCenter);
    edition_badge->setFixedHeight(30);
    header_right->addWidget(edition_badge);

    // The left part has the only stretch factor, so spare width goes to it and the right part
    // stays at the banner's edge.
    banner_layout->addLayout(header_left, 1);
    banner_layout->addLayout(header_right);
    return top_banner;
}

void ReceiptApp::connect_watched_fields()
{
    // The slot takes no arguments, so one pointer serves all these signals and Qt drops the text
    // they carry. textChanged also fires when code sets a field, so values loaded into the form
    // refresh the card as typing does.
    const auto refresh = &ReceiptApp::update_live_preview;
    connect(business_name_input, &QLineEdit::textChanged, this, refresh);
    connect(tagline_input, &QLineEdit::textChanged, this, refresh);
    connect(customer_name_input, &QLineEdit::textChanged, this, refresh);
    connect(invoice_number_input, &QLineEdit::textChanged, this, refresh);
    connect(receipt_notes_input, &QTextEdit::textChanged, this, refresh);
    connect(document_type_input, &QComboBox::currentTextChanged, this, refresh);
    connect(template_selector_input, &QComboBox::currentTextChanged, this, refresh);
    // Slots run in the order they were connected, so a new currency updates the totals before the
    // card is refreshed.
    connect(
        currency_selector_input, &QComboBox::currentTextChanged, this, &ReceiptApp::update_totals);
    connect(currency_selector_input, &QComboBox::currentTextChanged, this, refresh);
    connect(save_customer_btn, &QPushButton::clicked, this, &ReceiptApp::save_customer);
    connect(
        delete_customer_btn, &QPushButton::clicked, this, &ReceiptApp::delete_selected_customer);
    // This signal also fires when code changes the index, for instance while the list is refilled,
    // so the handler cannot assume that the user picked a customer.
    connect(customer_selector_input, &QComboBox::currentIndexChanged, this,
        &ReceiptApp::load_selected_customer);
    connect(customer_search_input, &QLineEdit::textChanged, this, &ReceiptApp::filter_customers);
}
