#pragma once

#include <QString>

#include "storage/json_file.h"

// The settings record, kept twice with the same content: in the data folder and, so that a moved
// data folder can be found again, as "app_settings.json" in the working folder (the bootstrap
// settings file).
struct AppSettings {
    QString output_folder;
    QString data_folder;
    QString theme; // "light" or "dark"

    friend bool operator==(const AppSettings &, const AppSettings &) = default;
};

inline const QString kSettingsFileName = QStringLiteral("app_settings.json");

Json app_settings_json(const AppSettings &settings);

// Reads the settings in two stages and no more: the bootstrap file may name the data folder and
// a theme; then the settings file of that data folder, when it exists, decides everything it
// names (an unreadable one gives the default output folder). `current` holds the defaults; the
// result is what the application runs with. A value that is not text, or only blanks, is ignored;
// a theme counts only when it reads "light" or "dark" after trimming and lower-casing.
AppSettings load_app_settings(const QString &bootstrap_file, const AppSettings &current);

struct SettingsSaved {
    QString error; // why the settings were not (all) written; empty on success
    KeptCopy kept; // a damaged settings file kept aside before the new one took its name
    KeptCopy kept_bootstrap; // the same for the bootstrap file

    bool ok() const { return error.isEmpty(); }
};

// Creates the data folder, then writes the settings file and after it the bootstrap file. A file
// that stands there but cannot be used (not a readable JSON object) is first kept beside itself,
// as the customers and history files are. The first failure ends the save; what was written
// before it stays written.
SettingsSaved save_app_settings(const AppSettings &settings, const QString &settings_file,
    const QString &bootstrap_file, const QDateTime &when = QDateTime::currentDateTime());
