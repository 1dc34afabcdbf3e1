#include "storage/archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

QString clean_absolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString join(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

// Only the names the program gives its documents, receipt_<yyyyMMdd_HHmmss>[_N].png/.pdf: an
// output folder may be the user's Documents, whose own PDFs and pictures are not ours to move.
bool is_receipt_file(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^receipt_[0-9]{8}_[0-9]{6}(_[0-9]+)?\\.(?i:png|pdf)$"));
    return pattern.match(name).hasMatch();
}

// Windows and macOS file systems ignore capitals in names: there a listed "archive" folder is the
// archive folder, and must be spared as such rather than moved into itself.
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

// A dangling link still takes the name, so it counts as taken.
bool is_taken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

class ArchiveWalk {
public:
    ArchiveWalk(const QString &archive_root, const QString &current_folder, const QDateTime &now)
        : archive_root_(archive_root)
        , current_folder_(current_folder)
        , stamp_(QLatin1Char('_') + now.toString(QStringLiteral("yyyyMMdd_HHmmss")))
    {
    }

    // False when the walk has to stop; the reason is in outcome.error.
    bool archive_files(const QString &folder, const QString &relative, const QStringList &files)
    {
        if (folder.startsWith(archive_root_, kPathCase)
            || folder.compare(current_folder_, kPathCase) == 0)
            return true;
        QString target_folder;
        for (const QString &name : files) {
            if (!is_receipt_file(name))
                continue;
            if (target_folder.isEmpty()) {
                if (!prepare_target_folder(relative))
                    return false;
                target_folder = relative.isEmpty() ? archive_root_ : join(archive_root_, relative);
            }
            if (!move(join(folder, name), target_folder, name))
                return false;
        }
        return true;
    }

    ArchiveOutcome outcome;

private:
    // The target folder is made one level at a time below the archive root, so that a symbolic
    // link inside the archive can never carry receipts (or new folders) somewhere else.
    bool prepare_target_folder(const QString &relative)
    {
        QString folder = archive_root_;
        if (!ready_folders_.contains(folder) && !make_folder(folder, false))
            return false;
        for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            folder = join(folder, part);
            if (!ready_folders_.contains(folder) && !make_folder(folder, true))
                return false;
        }
        return true;
    }

    bool make_folder(const QString &folder, bool refuse_link)
    {
        const QFileInfo info(folder);
        if (refuse_link && info.isSymLink()) {
            outcome.error = QStringLiteral(
                "The folder \"%1\" is a symbolic link; receipts are not moved through links.")
                                .arg(QDir::toNativeSeparators(folder));
            return false;
        }
        if (!info.isDir() && !QDir().mkpath(folder)) {
            outcome.error = QStringLiteral("The folder \"%1\" could not be created.")
                                .arg(QDir::toNativeSeparators(folder));
            return false;
        }
        ready_folders_.insert(folder);
        return true;
    }

    bool move(const QString &from, const QString &target_folder, const QString &name)
    {
        QString to = join(target_folder, name);
        if (is_taken(to)) {
            to = join(target_folder, insert_before_extension(name, stamp_));
            for (int counter = 1; is_taken(to); ++counter) {
                to = join(target_folder,
                    insert_before_extension(
                        name, stamp_ + QLatin1Char('_') + QString::number(counter)));
            }
        }
        QFile file(from);
        if (!file.rename(to)) {
            outcome.error = QStringLiteral("\"%1\" could not be moved to \"%2\": %3")
                                .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to),
                                    file.errorString());
            return false;
        }
        outcome.moved.push_back({ from, to });
        return true;
    }

    QString archive_root_;
    QString current_folder_;
    QString stamp_;
    QSet<QString> ready_folders_;
};

} // namespace

QString insert_before_extension(const QString &file_name, const QString &suffix)
{
    qsizetype leading_dots = 0;
    while (leading_dots < file_name.size() && file_name.at(leading_dots) == QLatin1Char('.'))
        ++leading_dots;
    const qsizetype dot = file_name.lastIndexOf(QLatin1Char('.'));
    if (dot < leading_dots)
        return file_name + suffix;
    return file_name.left(dot) + suffix + file_name.mid(dot);
}

ArchiveOutcome move_old_receipts(const QString &output_folder, const QString &archive_root,
    const QString &current_folder, const QDateTime &now)
{
    ArchiveWalk walk(clean_absolute(archive_root), clean_absolute(current_folder), now);

    struct Pending {
        QString path;
        QString relative; // below the output folder; empty for the output folder itself
    };
    std::vector<Pending> pending { { clean_absolute(output_folder), QString() } };
    const auto filters = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden
        | QDir::System | QDir::NoSymLinks;

    while (!pending.empty()) {
        const Pending folder = std::move(pending.back());
        pending.pop_back();

        // A folder that cannot be listed reads as empty and is passed over.
        const QFileInfoList entries = QDir(folder.path).entryInfoList(filters, QDir::Name);
        QStringList files;
        QStringList subfolders;
        for (const QFileInfo &entry : entries)
            (entry.isDir() ? subfolders : files) << entry.fileName();

        if (!walk.archive_files(folder.path, folder.relative, files))
            break;

        // Pushed in reverse so that they are visited in name order, each before its own subfolders.
        for (auto it = subfolders.crbegin(); it != subfolders.crend(); ++it) {
            pending.push_back({ join(folder.path, *it),
                folder.relative.isEmpty() ? *it : join(folder.relative, *it) });
        }
    }
    return std::move(walk.outcome);
}
