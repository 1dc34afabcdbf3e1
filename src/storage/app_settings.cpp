/*
 * Loads and saves the settings record as small JSON objects. Loading starts from the caller's
 * defaults, and each stage overwrites only the fields for which it holds a usable value, so a bad
 * entry leaves the earlier value standing. Saving turns the record into bytes once and puts those
 * same bytes in two files in turn.
 */
#include "storage/app_settings.h"

#include <QFileInfo>

#include <optional>

#include "model/utf8_text.h"
#include "storage/folders.h"

namespace {

// A settings file that is missing, unreadable, not JSON or not an object gives no settings.
Json settings_in(const QString &path)
{
    JsonReadResult read = read_json_file(path, kSmallFileLimit);
    return read.ok() && read.value.is_object() ? std::move(read.value) : Json::object();
}

std::optional<QString> trimmed_text(const Json &settings, const char *key)
{
    const auto found = settings.find(key);
    if (found == settings.end() || !found->is_string())
        return std::nullopt;
    QString text = utf8_text(found->get_ref<const std::string &>()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void take_folder(const Json &settings, const char *key, QString &folder)
{
    if (auto text = trimmed_text(settings, key))
        folder = *text;
}

void take_theme(const Json &settings, QString &theme)
{
    // A missing theme becomes an empty string, which matches neither name and leaves the theme as
    // it was; " Dark " is taken as "dark".
    const QString chosen = trimmed_text(settings, "theme").value_or(QString()).toLower();
    if (chosen == QLatin1String("dark") || chosen == QLatin1String("light"))
        theme = chosen;
}

} // namespace

Json app_settings_json(const AppSettings &settings)
{
    Json json = Json::object();
    json["output_folder"] = settings.output_folder.toStdString();
    json["data_folder"] = settings.data_folder.toStdString();
    json["theme"] = settings.theme.toStdString();
    return json;
}

AppSettings load_app_settings(const QString &bootstrap_file, const AppSettings &current)
{
    AppSettings result = current;
    Json working = settings_in(bootstrap_file);
    take_folder(working, "data_folder", result.data_folder);
    take_theme(working, result.theme);

    const QString settings_file = data_files_in(result.data_folder).settings_file;
    // Without this file the bootstrap record stays in use, so its output folder counts too. A file
    // that exists but cannot be used puts an empty object in its place, and the bootstrap's output
    // folder is then ignored.
    if (QFileInfo::exists(settings_file))
        working = settings_in(settings_file);
    take_folder(working, "output_folder", result.output_folder);
    // A different folder named here is returned in the result, but no settings are read from it.
    take_folder(working, "data_folder", result.data_folder);
    take_theme(working, result.theme);
    return result;
}

SettingsSaved save_app_settings(const AppSettings &settings, const QString &settings_file,
    const QString &bootstrap_file, const QDateTime &when)
{
    SettingsSaved saved;
    if (const FolderResult folder = make_folder(settings.data_folder); !folder.ok()) {
        saved.error = folder.error;
        return saved;
    }
    const QByteArray bytes = json_file_bytes(app_settings_json(settings));
    const auto replace = [&](const QString &path, KeptCopy &kept) {
        // JSON that parses but is not an object, such as a list, reads without error, so it is
        // reported as damaged separately.
        const JsonReadResult before = read_json_file(path, kSmallFileLimit);
        // A folder in the file's place is no damaged file: it is left where it is, and the
        // write below fails.
        if (!QFileInfo(path).isDir())
            kept = keep_before_replacing(
                path, before, before.ok() && !before.value.is_object(), when);
        if (!kept.ok()) {
            saved.error = QStringLiteral("The damaged file \"%1\" could not be kept aside: %2")
                              .arg(path, kept.error);
            return false;
        }
        if (const WriteResult written = write_file_atomically(path, bytes); !written.ok()) {
            saved.error
                = QStringLiteral("\"%1\" could not be written: %2").arg(path, written.error);
            return false;
        }
        return true;
    };
    // The bootstrap file is replaced only after the settings file, so a failed first write cannot
    // leave it naming a data folder that lacks these settings. The second result needs no check
    // because replace has already set saved.error.
    if (replace(settings_file, saved.kept))
        replace(bootstrap_file, saved.kept_bootstrap);
    return saved;
}
