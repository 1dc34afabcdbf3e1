// The output and data folders, the settings file and the utility bar that changes them.

#include "app/receipt_app.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/form_widgets.h"
#include "app/kept_file_notice.h"
#include "storage/app_settings.h"
#include "storage/data_folder_lock.h"
#include "storage/folders.h"
#include "workflow/data_folder_move.h"

QString ReceiptApp::get_default_user_data_dir() const
{
    return default_data_folder();
}

QString ReceiptApp::get_default_user_output_dir() const
{
    return default_output_folder();
}

// The current folders and theme go in, and the returned settings replace all three.
void ReceiptApp::load_app_settings()
{
    const AppSettings settings
        = ::load_app_settings(kSettingsFileName, { output_folder, data_folder, current_theme });
    output_folder = settings.output_folder;
    data_folder = settings.data_folder;
    current_theme = settings.theme;
    // Has to follow the assignment of the data folder, as in choose_data_folder, so that the file
    // paths belong to the new folder.
    derive_data_files();
}

void ReceiptApp::save_app_settings()
{
    // The action that changed the settings has happened; the user learns that it will not be
    // remembered at the next start, and why. A damaged settings file is kept aside first.
    const SettingsSaved saved = ::save_app_settings({ output_folder, data_folder, current_theme },
        settings_file, kSettingsFileName, clock().now());
    // Told before the result is examined, because a damaged file may have been set aside even when
    // the save that followed failed.
    if (!saved.kept.path.isEmpty())
        tell_kept_copy(prompter(), this, settings_file, saved.kept.path);
    if (!saved.ok()) {
        prompter().warning(this, QStringLiteral("Settings Not Saved"),
            QStringLiteral("The settings (theme, output and data folder) were not saved and will "
                           "not be remembered at the next start.\n")
                + saved.error);
    }
}

void ReceiptApp::choose_output_folder()
{
    const QString chosen
        = prompter().choose_folder(this, QStringLiteral("Choose Output Folder"), output_folder);
    // Cancelling the dialog gives an empty text and changes nothing.
    if (chosen.isEmpty())
        return;
    output_folder = chosen;
    make_folder(output_folder);
    // If the save fails, the user is warned, but the new folder remains in use until the program
    // ends.
    save_app_settings();
    output_folder_label->setText(
        QStringLiteral("Output Folder: ") + absolute_folder_text(output_folder));
    prompter().information(this, QStringLiteral("Output Folder Updated"),
        QStringLiteral("Receipts will now be saved to:\n") + chosen);
}

// The order matters throughout. The new folder is claimed first, so a refusal leaves everything as
// it was. The move needs the old folder as its source, so the member is overwritten afterwards.
// The file paths are then derived again, and the customers are read from their new place last.
void ReceiptApp::choose_data_folder()
{
    const QString chosen
        = prompter().choose_folder(this, QStringLiteral("Choose Data Folder"), data_folder);
    if (chosen.isEmpty())
        return;
    if (!claim_data_folder(chosen))
        return;
    move_data_folder(data_folder, chosen);
    data_folder = chosen;
    derive_data_files();
    save_app_settings();
    load_customers_into_dropdown();
    data_folder_label->setText(QStringLiteral("Data Folder: ") + absolute_folder_text(data_folder));
    prompter().information(this, QStringLiteral("Data Folder Updated"),
        QStringLiteral("App data will now be stored in:\n") + chosen);
}

bool ReceiptApp::claim_data_folder(const QString &chosen)
{
    // The new folder is claimed before anything moves to it; the old one is let go after.
    if (data_folder_lock_
        && data_folder_lock_->folder() == QDir::cleanPath(QFileInfo(chosen).absoluteFilePath()))
        return true;
    auto lock = DataFolderLock::take(chosen);
    if (!lock) {
        prompter().warning(this, QStringLiteral("Data Folder In Use"),
            QStringLiteral("The data folder was not changed. Ledgerine is already open with "
                           "this data folder in another window:\n")
                + chosen + QStringLiteral("\n\n") + lock.error());
        // The lock on the old folder has not been touched, so the window goes on working there.
        return false;
    }
    data_folder_lock_ = std::move(*lock);
    return true;
}

// Takes the lock for the data folder currently set and keeps it in a member, since it must last as
// long as the folder is in use. False means that the lock was not obtained and the user has been
// told, so the caller must not go on to work with that folder.
bool ReceiptApp::hold_data_folder()
{
    auto lock = DataFolderLock::take(data_folder);
    if (lock) {
        data_folder_lock_ = std::move(*lock);
        return true;
    }
    prompter().warning(this, QStringLiteral("Ledgerine Is Already Open"),
        QStringLiteral("Ledgerine is already open with the data folder:\n") + data_folder
            + QStringLiteral("\n\nUse the window that is open; two windows on one data folder "
                             "would overwrite each other's customers, history and numbers.\n\n")
            + lock.error());
    return false;
}

// Creates the folder for the present date if it can. An empty text stands for failure, and callers
// must test for it before building a file path: joined to a file name, it would no longer point
// into the output folder.
QString ReceiptApp::get_receipt_save_folder()
{
    const FolderResult folder = make_dated_receipt_folder(output_folder, clock().now());
    return folder.ok() ? folder.path : QString();
}

// Follows the same convention: an empty text when the folder could not be made.
QString ReceiptApp::get_archive_folder()
{
    const FolderResult folder = make_archive_folder(output_folder);
    return folder.ok() ? folder.path : QString();
}

// The bar has no parent yet and is handed to the caller to be placed.
QWidget *ReceiptApp::build_utility_bar()
{
    utility_bar = new QFrame;
    // A style sheet can address this one frame as #UtilityBar, so renaming it here would silently
    // drop such a rule.
    utility_bar->setObjectName(QStringLiteral("UtilityBar"));
    auto *layout = new QHBoxLayout(utility_bar);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(10);

    choose_output_folder_btn
        = secondary_button(QStringLiteral("Choose Output Folder"), utility_bar);
    connect(
        choose_output_folder_btn, &QPushButton::clicked, this, &ReceiptApp::choose_output_folder);
    choose_data_folder_btn = secondary_button(QStringLiteral("Choose Data Folder"), utility_bar);
    connect(choose_data_folder_btn, &QPushButton::clicked, this, &ReceiptApp::choose_data_folder);
    archive_old_receipts_btn
        = secondary_button(QStringLiteral("Archive Old Receipts"), utility_bar);
    connect(
        archive_old_receipts_btn, &QPushButton::clicked, this, &ReceiptApp::archive_old_receipts);
    layout->addWidget(choose_output_folder_btn);
    layout->addWidget(choose_data_folder_btn);
    layout->addWidget(archive_old_receipts_btn);
    // Takes up the spare width, which keeps the three buttons together on the left at their
    // natural size.
    layout->addStretch();
    return utility_bar;
}
