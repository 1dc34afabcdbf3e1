/*
 * Builds the paths of the data and output folders and, on request, creates folders. The default
 * folders follow from the arguments alone, so those of one platform can be worked out on another,
 * though with the separators of the running system. The overloads without arguments supply the
 * running platform, the home folder and LOCALAPPDATA. Folder creation goes through make_folder,
 * which looks for a reason only after a failure.
 */
#include "storage/folders.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace {

// Empty parts at the front vanish: an empty home followed by "Library" gives the relative path
// "Library".
QString joined(std::initializer_list<QString> parts)
{
    QString path;
    for (const QString &part : parts)
        path = path.isEmpty() ? part : join_path(path, part);
    return path;
}

// Why mkpath failed, in words: the nearest part of the path that exists tells the story.
QString folder_failure_reason(const QString &path)
{
    QFileInfo probe(QFileInfo(path).absoluteFilePath());
    // Climbs one parent at a time. The root is its own parent, which ends the loop when nothing on
    // the way exists. With only /home/u present, /home/u/a/b stops at /home/u.
    while (!probe.exists() && probe.absoluteFilePath() != probe.absolutePath())
        probe = QFileInfo(probe.absolutePath());
    const QString nearest = QDir::toNativeSeparators(probe.absoluteFilePath());
    // Tested before isDir, which is also false for a missing path and would report a missing drive
    // as a file.
    if (!probe.exists())
        return QStringLiteral("The drive or parent folder is not available.");
    if (!probe.isDir())
        return QStringLiteral("%1 is a file, not a folder.").arg(nearest);
    if (!probe.isWritable())
        return QStringLiteral("No permission to create folders in %1.").arg(nearest);
    return QStringLiteral("The folder could not be created.");
}

} // namespace

Platform current_platform()
{
#if defined(Q_OS_WIN)
    return Platform::windows;
#elif defined(Q_OS_MACOS)
    return Platform::macos;
#else
    return Platform::other;
#endif
}

QString join_path(const QString &folder, const QString &name)
{
    // A separator before the name would turn a relative path into one from the root.
    if (folder.isEmpty())
        return name;
    // Qt writes '/' on every system, so on Windows a folder may end in either separator. The root
    // "/" with "a" gives "/a".
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QDir::separator()))
        return folder + name;
    return folder + QDir::separator() + name;
}

QString default_data_folder(Platform platform, const QString &home, const QString &local_app_data)
{
    switch (platform) {
    case Platform::windows:
        // An empty LOCALAPPDATA would give a relative folder that moves with the working folder.
        return joined({ local_app_data.isEmpty() ? home : local_app_data, QStringLiteral("Norvale"),
            QStringLiteral("Ledgerine") });
    case Platform::macos:
        return joined({ home, QStringLiteral("Library"), QStringLiteral("Application Support"),
            QStringLiteral("Norvale"), QStringLiteral("Ledgerine") });
    case Platform::other:
        break;
    }
    return joined({ home, QStringLiteral(".local"), QStringLiteral("share"),
        QStringLiteral("Norvale"), QStringLiteral("Ledgerine") });
}

QString default_output_folder(Platform platform, const QString &home, const QString &local_app_data)
{
    if (platform == Platform::windows)
        return joined({ home, QStringLiteral("Documents"), QStringLiteral("Ledgerine"),
            QStringLiteral("output") });
    return join_path(default_data_folder(platform, home, local_app_data), QStringLiteral("output"));
}

QString default_data_folder()
{
    // homePath uses '/' even on Windows; converting it keeps the joined path from mixing
    // separators.
    return default_data_folder(current_platform(), QDir::toNativeSeparators(QDir::homePath()),
        qEnvironmentVariable("LOCALAPPDATA"));
}

QString default_output_folder()
{
    return default_output_folder(current_platform(), QDir::toNativeSeparators(QDir::homePath()),
        qEnvironmentVariable("LOCALAPPDATA"));
}

DataFiles data_files_in(const QString &data_folder)
{
    // The order must match the fields of DataFiles: all are strings, so a swap would still
    // compile.
    return { join_path(data_folder, QStringLiteral("app_settings.json")),
        join_path(data_folder, QStringLiteral("business_profile.json")),
        join_path(data_folder, QStringLiteral("receipt_history.json")),
        join_path(data_folder, QStringLiteral("saved_customers.json")) };
}

QString absolute_folder_text(const QString &folder)
{
    // A relative folder is resolved against the working folder, and an empty one gives the working
    // folder itself.
    return QDir::toNativeSeparators(QDir(folder).absolutePath());
}

QString dated_receipt_folder_path(const QString &output_folder, const QDateTime &when)
{
    static constexpr std::array<const char *, 12> months
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const QDate date = when.date();
    // The clamp keeps the table index within 0 to 11.
    const int month_number = qBound(1, date.month(), 12); // an invalid date has month 0
    const QString year = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    // March 2024 gives 2024, then 03-Mar; the leading number makes folders sorted by name follow
    // the calendar.
    const QString month = QStringLiteral("%1-%2")
                              .arg(month_number, 2, 10, QLatin1Char('0'))
                              .arg(QLatin1String(months.at(static_cast<size_t>(month_number - 1))));
    return joined({ output_folder, year, month });
}

QString archive_folder_path(const QString &output_folder)
{
    return join_path(output_folder, QStringLiteral("Archive"));
}

FolderResult make_folder(const QString &path)
{
    if (path.isEmpty())
        return { path, QStringLiteral("No folder was given.") };
    if (QDir().mkpath(path))
        return { path, {} };
    return { path, folder_failure_reason(path) };
}

FolderResult make_dated_receipt_folder(const QString &output_folder, const QDateTime &when)
{
    return make_folder(dated_receipt_folder_path(output_folder, when));
}

FolderResult make_archive_folder(const QString &output_folder)
{
    return make_folder(archive_folder_path(output_folder));
}
