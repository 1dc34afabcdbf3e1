#include "storage/atomic_file.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Bytes that were written to the buffer only reach the file at the flush; a full disk shows
// itself there. Qt 6.4's QSaveFile::commit renames even after a failed flush, so the device's
// error is checked before committing.
bool wrote_everything(QFileDevice &file, std::initializer_list<QByteArrayView> parts)
{
    for (const QByteArrayView part : parts) {
        if (file.write(part.data(), part.size()) != part.size())
            return false;
    }
    return file.flush() && file.error() == QFileDevice::NoError;
}

#if defined(Q_OS_UNIX)
QString system_reason(int error_number)
{
    return QString::fromLocal8Bit(std::strerror(error_number));
}

// Gives `from` the name `to` only while `to` is free. Linux renames with RENAME_NOREPLACE; a
// file system without it takes a hard link, which fails just as atomically when the name is
// taken.
int rename_without_replacing(const QByteArray &from, const QByteArray &to)
{
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
#endif
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    // A file system with neither (some network shares, FAT through FUSE): the name is checked
    // and taken in two steps, the nearest such a file system allows.
    struct stat status { };
    if (::lstat(to.constData(), &status) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}
#endif

} // namespace

Status save_file_atomically(const QString &path, std::initializer_list<QByteArrayView> parts)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failure { file.errorString() };
    if (!wrote_everything(file, parts)) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Failure { reason };
    }
    if (!file.commit())
        return Failure { file.errorString() };
    return {};
}

Status save_file_atomically(const QString &path, const QByteArray &bytes)
{
    return save_file_atomically(path, { QByteArrayView(bytes) });
}

Status create_file_exclusively(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink())
        return Failure { QStringLiteral("A file of that name already exists.") };
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName()
        + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return Failure { temporary.errorString() };
    if (!wrote_everything(temporary, { QByteArrayView(bytes) }))
        return Failure { temporary.errorString() };
#if defined(Q_OS_UNIX)
    if (::fsync(temporary.handle()) != 0)
        return Failure { system_reason(errno) };
    temporary.close();
    const int failed = rename_without_replacing(
        QFile::encodeName(temporary.fileName()), QFile::encodeName(target.absoluteFilePath()));
    if (failed == EEXIST)
        return Failure { QStringLiteral("A file of that name already exists.") };
    if (failed != 0)
        return Failure { system_reason(failed) };
    temporary.setAutoRemove(false);
    return {};
#else
    temporary.close();
    // QFile::rename refuses a name that is taken.
    if (!temporary.rename(target.absoluteFilePath()))
        return Failure { temporary.errorString() };
    temporary.setAutoRemove(false);
    return {};
#endif
}
