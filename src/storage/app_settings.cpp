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
    if (QFileInfo::exists(settings_file))
        working = settings_in(settings_file);
    take_folder(working, "output_folder", result.output_folder);
    take_folder(working, "data_folder", result.data_folder);
    take_theme(working, result.theme);
    return result;
}

WriteResult save_app_settings(
    const AppSettings &settings, const QString &settings_file, const QString &bootstrap_file)
{
    if (const FolderResult folder = make_folder(settings.data_folder); !folder.ok())
        return { folder.error };
    const QByteArray bytes = json_file_bytes(app_settings_json(settings));
    if (WriteResult written = write_file_atomically(settings_file, bytes); !written.ok())
        return written;
    return write_file_atomically(bootstrap_file, bytes);
}
