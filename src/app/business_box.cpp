// The business box: the business details, the currency and template, and the profile buttons.

#include "app/receipt_app.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/form_binding.h"
#include "app/form_widgets.h"
#include "app/wheel_guard.h"
#include "model/currency.h"
#include "render/template_style.h"
#include "workflow/business_profile_use.h"

// The box is created without a parent and handed to the caller, who must place it in a layout or
// give it one. The inputs are children of the box, so they live and die with it, while the member
// pointers merely refer to them. Those members have no valid target until this has run, so it has
// to come before anything that reads or fills the form.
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
    business_header_line_input
        = line_edit(QStringLiteral("Enter business category/header line"), box);

    // The items go in before the choice is made: on a selector that is not editable,
    // setCurrentText picks a matching entry and does nothing when there is none. Set before the
    // loop, the default would be lost and the first currency would stay selected.
    currency_selector_input = new QComboBox(box);
    for (const CurrencyEntry &entry : currencies())
        currency_selector_input->addItem(entry.display_name);
    currency_selector_input->setCurrentText(kDefaultCurrencyName);
    guard_wheel(currency_selector_input);

    template_selector_input = new QComboBox(box);
    template_selector_input->addItems(template_names());
    template_selector_input->setCurrentIndex(0);
    guard_wheel(template_selector_input);

    // The second argument is the grid row, 0 to 10 from top to bottom. A field inserted in the
    // middle needs the later rows renumbered, or two fields share one cell.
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
    // Adding the grid hands it to the box's layout, which owns it from here on.
    box_layout->addLayout(grid);
    box_layout->addSpacing(6);

    auto *buttons = new QHBoxLayout;
    save_profile_btn = new QPushButton(QStringLiteral("Save Business Profile"), box);
    connect(save_profile_btn, &QPushButton::clicked, this, &ReceiptApp::save_business_profile);
    load_profile_btn = secondary_button(QStringLiteral("Load Business Profile"), box);
    connect(load_profile_btn, &QPushButton::clicked, this, &ReceiptApp::load_business_profile);
    buttons->addWidget(save_profile_btn);
    buttons->addWidget(load_profile_btn);
    box_layout->addLayout(buttons);
    return box;
}

// Works from a snapshot of the whole form and reports one of three outcomes. The missing name is
// tested first because it is a matter for the user to correct, whereas a failed write carries its
// own error text.
void ReceiptApp::save_business_profile()
{
    const ProfileSaved saved = save_profile(read_form(*this), profile_file);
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

// A profile that does not exist yet is ordinary news, not an error, and leaves the form as it was.
void ReceiptApp::load_business_profile()
{
    const ProfileLoaded loaded = load_profile(profile_file);
    if (loaded.missing) {
        prompter().information(this, QStringLiteral("No Profile Found"),
            QStringLiteral("No saved business profile found yet."));
        return;
    }
    show_profile(*this, loaded.profile);
    // A failure to read the file takes precedence; the profile's own error is consulted when the
    // read succeeded. An empty text means that neither step had anything to report.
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
