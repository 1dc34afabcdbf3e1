#pragma once

#include <QString>
#include <QUrl>

// Hands files, folders and web links to the desktop's own programs. A path always travels
// as one argument to the platform opener, never through a shell command line.
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // True when the platform opener could be started for the path.
    virtual bool open_path(const QString &path) = 0;
    // True when the default browser could be asked to open the link.
    virtual bool open_url(const QUrl &url) = 0;
};

class PlatformDesktopOpener final : public DesktopOpener {
public:
    bool open_path(const QString &path) override;
    bool open_url(const QUrl &url) override;
};
