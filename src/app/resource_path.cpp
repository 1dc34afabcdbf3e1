/*
 * Finds the picture folder by trying places relative to the executable and falling back to the
 * working folder, then joins names onto it.
 */
#include "app/resource_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

bool holds_pictures(const QDir &dir)
{
    // Either picture is enough to accept a folder.
    return dir.exists(QStringLiteral("splash.png")) || dir.exists(QStringLiteral("icon.png"));
}

} // namespace

QString resource_folder()
{
    // applicationDirPath needs an application object; without one the search is skipped.
    if (QCoreApplication::instance()) {
        const QDir exe_dir(QCoreApplication::applicationDirPath());
        const QStringList packaged
            = { exe_dir.filePath(QStringLiteral("../share/ledgerine")),
#if defined(Q_OS_MACOS)
                  exe_dir.filePath(QStringLiteral("../Resources")),
#endif
#if defined(Q_OS_WIN)
                  exe_dir.path(),
#endif
              };
        // The first match wins, so the share folder comes before the platform's own place.
        for (const QString &candidate : packaged) {
            const QDir dir(candidate);
            if (holds_pictures(dir))
                return QDir::cleanPath(dir.absolutePath());
        }
    }
    return QDir::current().absolutePath();
}

QString resource_path(const QString &relative_path)
{
    return QDir(resource_folder()).absoluteFilePath(relative_path);
}
