/*
 * Keeps one table for the whole process, keyed by absolute path, of the stamp last remembered for
 * a file and, if given, its end. Stamps are made from the file as it stands plus a CRC of the
 * caller's bytes, then passed to remember_file. Later is_remembered compares a full stamp without
 * touching the disk, while unchanged_file_end examines the file again and compares all but the
 * CRC. Without Q_OS_UNIX no identity is available, so both of these lookups of the disk give
 * nothing.
 */
#include "storage/known_file.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <isa-l/crc64.h>

#include <mutex>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace {

struct KnownFile {
    FileStamp stamp;
    // Empty when the file was remembered without an end; is_remembered can still match such an
    // entry, but unchanged_file_end gives nothing for it.
    std::optional<FileEnd> end;
};

struct KnownFiles {
    std::mutex lock;
    QHash<QString, KnownFile> files;
};

KnownFiles &known_files()
{
    static KnownFiles files;
    return files;
}

QString key_of(const QString &path)
{
    // A relative path is resolved against the current directory, so its key changes when that
    // directory does. Symbolic links are not followed: two links to one file have separate
    // entries.
    return QFileInfo(path).absoluteFilePath();
}

#if defined(Q_OS_UNIX)
std::int64_t nanoseconds(const struct timespec &time)
{
    // The seconds are widened before the multiplication so that it runs in 64 bits: 2 s and 5 ns
    // give 2'000'000'005.
    return std::int64_t(time.tv_sec) * 1'000'000'000 + std::int64_t(time.tv_nsec);
}
#endif

bool same_identity(const FileStamp &a, const FileStamp &b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size
        && a.modified_ns == b.modified_ns && a.changed_ns == b.changed_ns;
}

// The file's identity now, without a CRC; nothing when it cannot be examined.
std::optional<FileStamp> identity_of(const QString &path)
{
#if defined(Q_OS_UNIX)
    struct stat status { };
    // stat follows symbolic links, so the identity is that of the target.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    FileStamp stamp;
    stamp.device = std::uint64_t(status.st_dev);
    stamp.inode = std::uint64_t(status.st_ino);
    stamp.size = std::int64_t(status.st_size);
    stamp.modified_ns = nanoseconds(status.st_mtim);
    stamp.changed_ns = nanoseconds(status.st_ctim);
    return stamp;
#else
    (void)path;
    return std::nullopt;
#endif
}

} // namespace

std::optional<FileStamp> file_stamp_of(const QString &path, std::int64_t length, std::uint64_t crc)
{
    std::optional<FileStamp> stamp = identity_of(path);
    // Content of 120 bytes beside a file of 118 gives no stamp, since the file cannot hold that
    // content.
    if (!stamp || stamp->size != length)
        return std::nullopt;
    stamp->crc = crc;
    return stamp;
}

std::optional<FileStamp> file_stamp(
    const QString &path, std::initializer_list<QByteArrayView> content)
{
    std::uint64_t crc = 0;
    std::int64_t length = 0;
    for (const QByteArrayView part : content) {
        // Each part's CRC starts from the one before, so "ab" and "c" give the same stamp as
        // "abc".
        crc = crc64_ecma_refl(
            crc, reinterpret_cast<const unsigned char *>(part.data()), std::uint64_t(part.size()));
        length += part.size();
    }
    return file_stamp_of(path, length, crc);
}

void remember_file(const QString &path, const FileStamp &stamp)
{
    KnownFiles &known = known_files();
    const std::lock_guard<std::mutex> held(known.lock);
    // This replaces the whole entry, so an end remembered earlier is dropped with the old stamp.
    known.files.insert(key_of(path), { stamp, std::nullopt });
}

void remember_file(const QString &path, const FileStamp &stamp, const FileEnd &end)
{
    KnownFiles &known = known_files();
    const std::lock_guard<std::mutex> held(known.lock);
    known.files.insert(key_of(path), { stamp, end });
}

void forget_file(const QString &path)
{
    KnownFiles &known = known_files();
    const std::lock_guard<std::mutex> held(known.lock);
    known.files.remove(key_of(path));
}

bool is_remembered(const QString &path, const FileStamp &stamp)
{
    KnownFiles &known = known_files();
    const std::lock_guard<std::mutex> held(known.lock);
    const auto found = known.files.constFind(key_of(path));
    return found != known.files.constEnd() && found->stamp == stamp;
}

std::optional<FileEnd> unchanged_file_end(const QString &path)
{
    const QString key = key_of(path);
    std::optional<KnownFile> remembered;
    {
        KnownFiles &known = known_files();
        const std::lock_guard<std::mutex> held(known.lock);
        const auto found = known.files.constFind(key);
        if (found == known.files.constEnd() || !found->end)
            return std::nullopt;
        // Copied out so that the file is examined without holding the lock; stamp and end come
        // from the same entry even if another thread replaces it meanwhile.
        remembered = *found;
    }
    const std::optional<FileStamp> now = identity_of(path);
    if (!now || !same_identity(*now, remembered->stamp))
        return std::nullopt;
    return remembered->end;
}
