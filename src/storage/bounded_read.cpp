#include "storage/bounded_read.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdint>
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
bool finish_read(const QFile &file, QByteArray bytes, qint64 limit, BoundedRead &result)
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

#if defined(Q_OS_UNIX)
// Private memory of at least `length` bytes, given back at once when it goes; nothing when it
// cannot be had. Large memory is aligned to huge pages (2 MB, as on x86-64 and most ARM
// systems) and asks the system for them: filled by a read, it then takes a fault a huge page
// instead of one every 4 KB, which makes reading a large file into fresh memory about as fast
// as reading it into memory already in use.
std::shared_ptr<void> private_pages(std::size_t length)
{
    constexpr std::size_t huge = std::size_t(2) << 20;
    const bool aligned = length >= huge;
    const std::size_t kept = aligned ? (length + huge - 1) / huge * huge : length;
    const std::size_t mapped = aligned ? kept + huge : kept;
    void *pages
        = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return nullptr;
    auto *start = static_cast<char *>(pages);
    if (aligned) {
        // Only the aligned part is kept.
        char *const from = reinterpret_cast<char *>(
            (reinterpret_cast<std::uintptr_t>(start) + huge - 1) & ~std::uintptr_t(huge - 1));
        if (from != start)
            ::munmap(start, std::size_t(from - start));
        if (const std::size_t after = mapped - std::size_t(from - start) - kept)
            ::munmap(from + kept, after);
        start = from;
#if defined(MADV_HUGEPAGE)
        ::madvise(start, kept, MADV_HUGEPAGE);
#endif
    }
    return std::shared_ptr<void>(start, [kept](void *p) { ::munmap(p, kept); });
}
#endif

} // namespace

BoundedRead read_regular_file(const QString &path, qint64 limit)
{
    BoundedRead result;
    const std::unique_ptr<QFile> opened = open_regular_file(path, limit, result);
    if (opened)
        finish_read(*opened, opened->read(std::min(opened->size(), limit) + 1), limit, result);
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
    // One byte longer than the read, so that the bytes end in a zero as a QByteArray's do.
    if (std::shared_ptr<void> memory = private_pages(std::size_t(wanted) + 1)) {
        auto *pages = static_cast<char *>(memory.get());
        const qint64 got = file.read(pages, wanted);
        const QByteArray bytes = QByteArray::fromRawData(pages, std::max<qint64>(got, 0));
        if (finish_read(file, bytes, limit, result))
            separate.memory = std::move(memory);
        else
            result.bytes = QByteArray();
        return separate;
    }
#endif
    finish_read(file, file.read(wanted), limit, result);
    return separate;
}
