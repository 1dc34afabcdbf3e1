/*
 * Passes paths and links to the desktop. A path is made absolute first, so that it does not depend
 * on the working directory of the opener; macOS and Linux start a separate program without
 * waiting.
 */
#include "app/desktop_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

bool PlatformDesktopOpener::open_path(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
#if defined(Q_OS_WIN)
    // The shell's open action, as Explorer does on a double-click.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));
#elif defined(Q_OS_MACOS)
    return QProcess::startDetached(QStringLiteral("open"), { absolute });
#else
    return QProcess::startDetached(QStringLiteral("xdg-open"), { absolute });
#endif
}

bool PlatformDesktopOpener::open_url(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
