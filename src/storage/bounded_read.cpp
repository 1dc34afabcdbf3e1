#include "storage/bounded_read.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString too_large(qint64 limit)
{
    return QStringLiteral("The file is larger than %1 MB, more than such a file can hold.")
        .arg(limit / (1024 * 1024));
}

QString not_regular()
{
    return QStringLiteral("It is not a regular file (a folder, a device or a pipe).");
}

} // namespace

std::unique_ptr<QFile> open_regular_file(const QString &path, qint64 limit, BoundedRead &result)
{
    result = {};
    const QFileInfo info(path);
    result.exists = info.exists() || info.isSymLink();
    if (!result.exists)
        return nullptr;
#if defined(Q_OS_UNIX)
    // Opened without waiting: a named pipe with no writer would otherwise block the open for
    // ever. What was opened is then checked, not the name, so nothing can be swapped in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        result.error = not_regular();
        ::close(fd);
        return nullptr;
    }
    if (status.st_size > limit) {
        result.error = too_large(limit);
        ::close(fd);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        result.error = file->errorString();
        ::close(fd);
        return nullptr;
    }
#else
    if (!info.isFile()) {
        result.error = not_regular();
        return nullptr;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        result.error = file->errorString();
        return nullptr;
    }
    if (file->size() > limit) {
        result.error = too_large(limit);
        return nullptr;
    }
#endif
    return file;
}

namespace {

// The read's outcome once `bytes` have been read from `file`: a file that grows while it is read
// is still cut at the limit (one byte more than it is read to shows it).
bool read_whole(const QFile &file, QByteArray bytes, qint64 limit, BoundedRead &result)
{
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return false;
    }
    if (bytes.size() > limit) {
        result.error = too_large(limit);
        return false;
    }
    result.bytes = std::move(bytes);
    result.read = true;
    return true;
}

} // namespace

BoundedRead read_regular_file(const QString &path, qint64 limit)
{
    BoundedRead result;
    const std::unique_ptr<QFile> opened = open_regular_file(path, limit, result);
    if (opened)
        read_whole(*opened, opened->read(std::min(opened->size(), limit) + 1), limit, result);
    return result;
}

SeparateRead read_regular_file_separately(const QString &path, qint64 limit)
{
    SeparateRead separate;
    BoundedRead &result = separate.read;
    const std::unique_ptr<QFile> opened = open_regular_file(path, limit, result);
    if (!opened)
        return separate;
    QFile &file = *opened;
    const qint64 wanted = std::min(file.size(), limit) + 1;
#if defined(Q_OS_UNIX)
    // A private mapping of its own, one byte longer than the read, so that the bytes end in a
    // zero as a QByteArray's do; unmapping it gives its pages back at once.
    const auto length = std::size_t(wanted) + 1;
    void *pages
        = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages != MAP_FAILED) {
        std::shared_ptr<void> memory(pages, [length](void *p) { ::munmap(p, length); });
        const qint64 got = file.read(static_cast<char *>(pages), wanted);
        const QByteArray bytes
            = QByteArray::fromRawData(static_cast<const char *>(pages), std::max<qint64>(got, 0));
        if (read_whole(file, bytes, limit, result))
            separate.memory = std::move(memory);
        else
            result.bytes = QByteArray();
        return separate;
    }
#endif
    read_whole(file, file.read(wanted), limit, result);
    return separate;
}
