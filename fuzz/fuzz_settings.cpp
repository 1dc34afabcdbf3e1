// The settings files with arbitrary content, in the bootstrap file, in the data folder's file or
// in both: reading never crashes, takes a folder only as trimmed, non-empty text and a theme only
// as "light" or "dark", and settings that were read save and read back the same.

#include <QDir>

#include "fuzz_support.h"
#include "storage/app_settings.h"
#include "storage/folders.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzScratch &scratch = FuzzScratch::instance();
    scratch.clear();
    FuzzInput input(data, size);
    const int where = input.in_range(0, 2); // bootstrap file, data folder's file, both
    const QByteArray bytes = input.rest();

    QDir(scratch.path()).mkpath(QStringLiteral("data"));
    const AppSettings defaults { scratch.file(QStringLiteral("output")),
        scratch.file(QStringLiteral("data")), QStringLiteral("light") };
    const QString bootstrap = scratch.file(kSettingsFileName);
    const QString settings_file = data_files_in(defaults.data_folder).settings_file;
    if (where != 1)
        scratch.put(kSettingsFileName, bytes);
    if (where != 0)
        scratch.put(QStringLiteral("data/") + kSettingsFileName, bytes);

    const AppSettings loaded = load_app_settings(bootstrap, defaults);
    FUZZ_CHECK(loaded.theme == QLatin1String("light") || loaded.theme == QLatin1String("dark"));
    for (const QString *folder : { &loaded.output_folder, &loaded.data_folder }) {
        FUZZ_CHECK(!folder->isEmpty());
        FUZZ_CHECK(*folder == folder->trimmed());
    }

    // Saving writes files: only into the scratch folder, whatever the input named.
    if (loaded.data_folder != defaults.data_folder)
        return 0;
    const SettingsSaved saved = save_app_settings(loaded, settings_file, bootstrap);
    FUZZ_CHECK(saved.ok());
    FUZZ_CHECK(load_app_settings(bootstrap, defaults) == loaded);
    return 0;
}
