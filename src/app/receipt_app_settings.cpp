/*
 * Keeps the output folder, data folder and theme in step with the settings file and holds the lock
 * on the data folder in use. The file paths are derived from data_folder, so each assignment to it
 * here is followed by derive_data_files. A change of data folder claims the new folder, switches
 * the paths, copies over what is absent there, saves the settings and then reloads the customers.
 */
#include "app/receipt_app.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include <iterator>

#include "app/kept_file_notice.h"
#include "storage/app_settings.h"
#include "storage/data_folder_lock.h"
#include "storage/folders.h"
#include "storage/json_file.h"

QString ReceiptApp::get_default_user_data_dir() const
{
    return default_data_folder();
}

QString ReceiptApp::get_default_user_output_dir() const
{
    return default_output_folder();
}

void ReceiptApp::load_app_settings()
{
    // The leading :: picks the free function; without it the name would find this method. The
    // present values of the three members go in, and the result then replaces all of them.
    const AppSettings settings
        = ::load_app_settings(kSettingsFileName, { output_folder, data_folder, current_theme });
    output_folder = settings.output_folder;
    data_folder = settings.data_folder;
    current_theme = settings.theme;
    derive_data_files();
}

void ReceiptApp::save_app_settings()
{
    // The action that changed the settings has happened; the user learns that it will not be
    // remembered at the next start, and why. A damaged settings file is kept aside first.
    const SettingsSaved saved = ::save_app_settings({ output_folder, data_folder, current_theme },
        settings_file, kSettingsFileName, clock().now());
    // Reported whether or not the save went well, so a failed save can bring two messages, this
    // one first.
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
    // An empty path means that no folder was chosen, and nothing changes.
    if (chosen.isEmpty())
        return;
    output_folder = chosen;
    make_folder(output_folder);
    // Has to follow the assignment, because it writes what the members hold at this moment.
    save_app_settings();
    output_folder_label->setText(
        QStringLiteral("Output Folder: ") + absolute_folder_text(output_folder));
    prompter().information(this, QStringLiteral("Output Folder Updated"),
        QStringLiteral("Receipts will now be saved to:\n") + chosen);
}

void ReceiptApp::choose_data_folder()
{
    const QString chosen
        = prompter().choose_folder(this, QStringLiteral("Choose Data Folder"), data_folder);
    if (chosen.isEmpty())
        return;
    // The new folder is claimed before anything moves to it; the old one is let go after.
    const bool already_held = data_folder_lock_
        && data_folder_lock_->folder() == QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    // The chosen path was made absolute and cleaned for the comparison, so /data/./books matches a
    // held /data/books. A match skips the claim and keeps the present lock.
    if (!already_held) {
        auto lock = DataFolderLock::take(chosen);
        if (!lock) {
            // No member has changed yet, so the window goes on with its old folder and old lock.
            prompter().warning(this, QStringLiteral("Data Folder In Use"),
                QStringLiteral("The data folder was not changed. Ledgerine is already open with "
                               "this data folder in another window:\n")
                    + chosen + QStringLiteral("\n\n") + lock.error());
            return;
        }
        data_folder_lock_ = std::move(*lock);
    }
    // Copied before derive_data_files overwrites the members. Both arrays use the same order,
    // since index i pairs an old file with its new place.
    const QString old_files[] = { profile_file, history_file, customers_file };
    data_folder = chosen;
    make_folder(data_folder);
    derive_data_files();
    const QString new_files[] = { profile_file, history_file, customers_file };
    // The old files stay where they are; a file the new folder already has wins.
    for (size_t i = 0; i < std::size(old_files); ++i) {
        // This also covers choosing the current folder again: a file that exists at its old path
        // then exists at the new one, and nothing is copied.
        if (!QFileInfo::exists(old_files[i]) || QFileInfo::exists(new_files[i]))
            continue;
        const FileBytes old = read_file_bytes(old_files[i]);
        // A file that could not be read is passed over, so no empty file is written in its place.
        if (old.read)
            write_file_atomically(new_files[i], old.bytes);
    }
    save_app_settings();
    // customers_file now points into the new folder, so the selector has to be filled again to
    // match it.
    load_customers_into_dropdown();
    data_folder_label->setText(QStringLiteral("Data Folder: ") + absolute_folder_text(data_folder));
    prompter().information(this, QStringLiteral("Data Folder Updated"),
        QStringLiteral("App data will now be stored in:\n") + chosen);
}

// Claims data_folder for this window. On false the user has already been told, and
// data_folder_lock_ is as it was before.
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

QString ReceiptApp::get_receipt_save_folder()
{
    const FolderResult folder = make_dated_receipt_folder(output_folder, clock().now());
    // An empty string stands for failure, without a prompt. Callers need to test for it, as
    // joining a file name to it would give a path outside the output folder.
    return folder.ok() ? folder.path : QString();
}

QString ReceiptApp::get_archive_folder()
{
    const FolderResult folder = make_archive_folder(output_folder);
    return folder.ok() ? folder.path : QString();
}
