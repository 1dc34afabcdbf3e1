#pragma once

// Things that stand where a data file or a logo should be but are not regular files, or are far
// too large: a named pipe (nobody ever writes to it), a device that reads like /dev/zero (made
// privately on a ScratchDisk, never a link to the machine's own /dev/zero, which a save
// following the link as root would replace), and a sparse 1.5 GB file that takes no disk space.

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support_scratch_disk.h"

inline constexpr qint64 kHugeFileSize = 1536LL * 1024 * 1024;

// "named pipe", "zero device" or "1.5 GB file" at `path`; false when it could not be made.
inline bool make_special_file(const QString &kind, const QString &path, const ScratchDisk &disk)
{
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("named pipe"))
        return ::mkfifo(name.constData(), 0644) == 0;
    if (kind == QLatin1String("link to /dev/zero")) {
        const QString node = disk.file(QStringLiteral("zero"));
        return disk.make_zero_device(node) && QFile::link(node, path);
    }
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool grown = ::ftruncate(fd, kHugeFileSize) == 0;
    ::close(fd);
    return grown;
}

// What stands at `path` now: "named pipe", "link to /dev/zero", "1.5 GB file", or "other".
inline QString special_file_kind(const QString &path)
{
    struct stat link_status { };
    if (::lstat(QFile::encodeName(path).constData(), &link_status) != 0)
        return QStringLiteral("missing");
    if (S_ISFIFO(link_status.st_mode))
        return QStringLiteral("named pipe");
    if (S_ISLNK(link_status.st_mode))
        return QStringLiteral("link to /dev/zero");
    if (S_ISREG(link_status.st_mode) && link_status.st_size == kHugeFileSize)
        return QStringLiteral("1.5 GB file");
    return QStringLiteral("other");
}

// The rows every reader meets; the device row needs a ScratchDisk, hence root.
inline QStringList special_file_kinds()
{
    return { QStringLiteral("named pipe"), QStringLiteral("link to /dev/zero"),
        QStringLiteral("1.5 GB file") };
}
