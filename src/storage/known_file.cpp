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

struct KnownFiles {
    std::mutex lock;
    QHash<QString, FileStamp> stamps;
};

KnownFiles &known_files()
{
    static KnownFiles files;
    return files;
}

QString key_of(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

std::optional<FileStamp> file_stamp_of(const QString &path, std::int64_t length, std::uint64_t crc)
{
#if defined(Q_OS_UNIX)
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || std::int64_t(status.st_size) != length)
        return std::nullopt;
    FileStamp stamp;
    stamp.device = std::uint64_t(status.st_dev);
    stamp.inode = std::uint64_t(status.st_ino);
    stamp.size = std::int64_t(status.st_size);
    stamp.modified_ns = std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000
        + std::int64_t(status.st_mtim.tv_nsec);
    stamp.crc = crc;
    return stamp;
#else
    (void)path;
    (void)length;
    (void)crc;
    return std::nullopt;
#endif
}

std::optional<FileStamp> file_stamp(
    const QString &path, std::initializer_list<QByteArrayView> content)
{
    std::uint64_t crc = 0;
    std::int64_t length = 0;
    for (const QByteArrayView part : content) {
        crc = crc64_ecma_refl(
            crc, reinterpret_cast<const unsigned char *>(part.data()), std::uint64_t(part.size()));
        length += part.size();
    }
    return file_stamp_of(path, length, crc);
}

void remember_file(const QString &path, const FileStamp &stamp)
{
    KnownFiles &files = known_files();
    const std::lock_guard<std::mutex> held(files.lock);
    files.stamps.insert(key_of(path), stamp);
}

void forget_file(const QString &path)
{
    KnownFiles &files = known_files();
    const std::lock_guard<std::mutex> held(files.lock);
    files.stamps.remove(key_of(path));
}

bool is_remembered(const QString &path, const FileStamp &stamp)
{
    KnownFiles &files = known_files();
    const std::lock_guard<std::mutex> held(files.lock);
    const auto found = files.stamps.constFind(key_of(path));
    return found != files.stamps.constEnd() && *found == stamp;
}

bool has_remembered(const QString &path)
{
    KnownFiles &files = known_files();
    const std::lock_guard<std::mutex> held(files.lock);
    return files.stamps.contains(key_of(path));
}
