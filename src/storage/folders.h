#pragma once

#include <QDateTime>
#include <QString>

// Where the application keeps its data files and writes its documents.

enum class Platform { windows, macos, other };

// The platform this build runs on.
Platform current_platform();

// The default folders for a platform, from the user's home folder and, on Windows, the value of
// LOCALAPPDATA (empty when the variable is not set; the home folder stands in for it then).
// Parts are joined with the system's separator; nothing is created.
QString default_data_folder(Platform platform, const QString &home, const QString &local_app_data);
QString default_output_folder(
    Platform platform, const QString &home, const QString &local_app_data);

// The same for this platform and this process's home folder and environment.
QString default_data_folder();
QString default_output_folder();

// Joins a folder and a name with the system's separator, keeping the folder exactly as held.
QString join_path(const QString &folder, const QString &name);

// The data files of a data folder.
struct DataFiles {
    QString settings_file;
    QString profile_file;
    QString history_file;
    QString customers_file;
};
DataFiles data_files_in(const QString &data_folder);

// The absolute form of a folder in the system's own separators, as the folder labels show it.
QString absolute_folder_text(const QString &folder);

// <output>/<YYYY>/<MM-Mon> for the month of `when`, with English month abbreviations whatever the
// user's language (01-Jan ... 12-Dec). Creates nothing.
QString dated_receipt_folder_path(const QString &output_folder, const QDateTime &when);

// <output>/Archive. Creates nothing.
QString archive_folder_path(const QString &output_folder);

// A folder that was asked for: its path, or why it could not be created.
struct FolderResult {
    QString path;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Creates the folder with any missing parents; an existing folder is no error.
FolderResult make_folder(const QString &path);

FolderResult make_dated_receipt_folder(const QString &output_folder, const QDateTime &when);
FolderResult make_archive_folder(const QString &output_folder);
