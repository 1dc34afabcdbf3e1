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

struct NewFile::Draft {
    QString path;
    QTemporaryFile temporary;
    bool synced = false;

    explicit Draft(const QString &target)
        : path(target)
        , temporary(QFileInfo(target).absolutePath() + QStringLiteral("/.")
              + QFileInfo(target).fileName() + QStringLiteral(".XXXXXX"))
    {
    }
};

NewFile::NewFile(std::unique_ptr<Draft> draft)
    : draft_(std::move(draft))
{
}
NewFile::NewFile(NewFile &&) noexcept = default;
NewFile &NewFile::operator=(NewFile &&) noexcept = default;
NewFile::~NewFile() = default;

Result<NewFile> NewFile::write(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink())
        return Failure { QStringLiteral("A file of that name already exists.") };
    auto draft = std::make_unique<Draft>(target.absoluteFilePath());
    if (!draft->temporary.open())
        return Failure { draft->temporary.errorString() };
    if (!wrote_everything(draft->temporary, { QByteArrayView(bytes) }))
        return Failure { draft->temporary.errorString() };
    return NewFile(std::move(draft));
}

QString NewFile::written_path() const
{
    return draft_->temporary.fileName();
}

Status NewFile::sync()
{
#if defined(Q_OS_UNIX)
    if (!draft_->synced && ::fsync(draft_->temporary.handle()) != 0)
        return Failure { system_reason(errno) };
#endif
    draft_->synced = true;
    return {};
}

Status NewFile::take_name()
{
    if (const Status synced = sync(); !synced)
        return synced;
    QTemporaryFile &temporary = draft_->temporary;
    temporary.close();
#if defined(Q_OS_UNIX)
    const int failed = rename_without_replacing(
        QFile::encodeName(temporary.fileName()), QFile::encodeName(draft_->path));
    if (failed == EEXIST)
        return Failure { QStringLiteral("A file of that name already exists.") };
    if (failed != 0)
        return Failure { system_reason(failed) };
#else
    // QFile::rename refuses a name that is taken.
    if (!temporary.rename(draft_->path))
        return Failure { temporary.errorString() };
#endif
    temporary.setAutoRemove(false);
    return {};
}

Status create_file_exclusively(const QString &path, const QByteArray &bytes)
{
    Result<NewFile> file = NewFile::write(path, bytes);
    return file ? file->take_name() : Status(Failure { file.error() });
}
