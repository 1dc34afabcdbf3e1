#include "storage/file_tail.h"

#include <QFile>
#include <QFileInfo>

#include <isa-l/crc64.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include "storage/atomic_file.h"
#include "storage/bounded_read.h"

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// One change or settling at a time in this process, so that a reader on another thread never
// mistakes a change under way for one cut short.
std::mutex &tail_lock()
{
    static std::mutex lock;
    return lock;
}

constexpr QByteArrayView kNoteHeader = "unfinished tail 1\n";
// Far above any real note: the replaced and replacing ends of one record.
constexpr qint64 kNoteLimit = 16LL * 1024 * 1024;
// A file being settled is read whole once; the largest data file there is.
constexpr qint64 kSettledFileLimit = kRecordsFileLimit;

std::uint64_t crc_of(QByteArrayView bytes, std::uint64_t start = 0)
{
    return crc64_ecma_refl(
        start, reinterpret_cast<const unsigned char *>(bytes.data()), std::uint64_t(bytes.size()));
}

// What the note says: the file's size before the change, how much of it stays (with the CRC-64
// of those bytes, to recognise the file), the end being replaced and the end replacing it.
struct TailNote {
    qint64 old_size = 0;
    qint64 keep = 0;
    std::uint64_t kept_crc = 0;
    QByteArray old_tail;
    QByteArray new_tail;
};

QByteArray note_bytes(const TailNote &note)
{
    QByteArray bytes = kNoteHeader.toByteArray();
    for (const qint64 number :
        { note.old_size, note.keep, qint64(note.old_tail.size()), qint64(note.new_tail.size()) })
        bytes += QByteArray::number(number) + '\n';
    bytes += QByteArray::number(qulonglong(note.kept_crc), 16) + '\n';
    return bytes + note.old_tail + note.new_tail;
}

std::optional<TailNote> parsed_note(QByteArrayView bytes)
{
    if (!bytes.startsWith(kNoteHeader))
        return std::nullopt;
    bytes = bytes.sliced(kNoteHeader.size());
    qint64 numbers[4] {};
    qulonglong crc = 0;
    for (int line = 0; line < 5; ++line) {
        const qsizetype end = bytes.indexOf('\n');
        if (end <= 0)
            return std::nullopt;
        bool ok = false;
        if (line < 4)
            numbers[line] = bytes.first(end).toLongLong(&ok);
        else
            crc = bytes.first(end).toULongLong(&ok, 16);
        if (!ok || (line < 4 && numbers[line] < 0))
            return std::nullopt;
        bytes = bytes.sliced(end + 1);
    }
    TailNote note { numbers[0], numbers[1], std::uint64_t(crc), {}, {} };
    if (numbers[2] > bytes.size() || numbers[3] != bytes.size() - numbers[2]
        || note.keep + numbers[2] != note.old_size)
        return std::nullopt;
    note.old_tail = bytes.first(numbers[2]).toByteArray();
    note.new_tail = bytes.sliced(numbers[2]).toByteArray();
    return note;
}

[[maybe_unused]] QString system_reason(int error_number)
{
    return QString::fromLocal8Bit(std::strerror(error_number));
}

#if defined(Q_OS_UNIX)
// Writes all of `bytes` at `offset`; 0 or the error number.
int write_all_at(int fd, QByteArrayView bytes, qint64 offset)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), size_t(bytes.size()), off_t(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        bytes = bytes.sliced(written);
        offset += written;
    }
    return 0;
}

// The file made to hold its first `keep` bytes and then `tail`, synced; 0 or the error number.
int write_end(int fd, qint64 keep, QByteArrayView tail)
{
    if (const int failed = write_all_at(fd, tail, keep))
        return failed;
    if (::ftruncate(fd, off_t(keep + tail.size())) != 0 || ::fdatasync(fd) != 0)
        return errno;
    return 0;
}

// Opens the file for writing when it is still a regular file of `size` bytes; -1 otherwise,
// with errno set (ESTALE for a file that changed).
int open_unchanged(const QString &path, qint64 size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != size) {
        ::close(fd);
        errno = ESTALE;
        return -1;
    }
    return fd;
}
#endif

Status write_note(const QString &path, const FileEnd &end, QByteArrayView tail)
{
    const TailNote note { end.size, end.keep, end.kept_crc, end.old_tail, tail.toByteArray() };
    return save_file_atomically(unfinished_tail_note_path(path), note_bytes(note));
}

void remove_note(const QString &path)
{
    QFile::remove(unfinished_tail_note_path(path));
}

} // namespace

QString unfinished_tail_note_path(const QString &path)
{
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName()
        + QStringLiteral(".unfinished");
}

bool can_replace_file_tails()
{
#if defined(Q_OS_UNIX)
    return true;
#else
    return false;
#endif
}

std::optional<FileEnd> file_end_of(QByteArrayView content, qsizetype keep)
{
    if (keep < 0 || keep > content.size())
        return std::nullopt;
    return FileEnd { content.size(), keep, crc_of(content.first(keep)),
        content.sliced(keep).toByteArray() };
}

std::uint64_t crc_after_change(const FileEnd &end, QByteArrayView tail)
{
    return crc_of(tail, end.kept_crc);
}

Status note_file_tail_change(const QString &path, const FileEnd &end, QByteArrayView tail)
{
    const std::lock_guard<std::mutex> held(tail_lock());
    return write_note(path, end, tail);
}

namespace {

// The file's end changed once the note is in place; the tail lock is held.
Status replace_tail_after_note(const QString &path, const FileEnd &end, QByteArrayView tail)
{
#if defined(Q_OS_UNIX)
    const int fd = open_unchanged(path, end.size);
    if (fd < 0) {
        const int failed = errno;
        remove_note(path);
        return Failure { failed == ESTALE
                ? QStringLiteral("The file was changed by another program while being written.")
                : system_reason(failed) };
    }
    const int failed = write_end(fd, end.keep, tail);
    // A failed write (a full disk) is undone at once: putting the old end back needs no new
    // space. When even that fails, the note stays and the next read undoes it.
    const bool undone = failed != 0 && write_end(fd, end.keep, end.old_tail) == 0;
    ::close(fd);
    if (failed == 0 || undone)
        remove_note(path);
    if (failed != 0)
        return Failure { system_reason(failed) };
    return {};
#else
    (void)end;
    (void)tail;
    remove_note(path);
    return Failure { QStringLiteral("Files cannot be changed in place on this system.") };
#endif
}

} // namespace

Status replace_file_tail(const QString &path, const FileEnd &end, QByteArrayView tail)
{
    const std::lock_guard<std::mutex> held(tail_lock());
    if (const Status noted = write_note(path, end, tail); !noted)
        return noted;
    return replace_tail_after_note(path, end, tail);
}

Status replace_noted_file_tail(const QString &path, const FileEnd &end, QByteArrayView tail)
{
    const std::lock_guard<std::mutex> held(tail_lock());
    // A read in between settles the note away (the file still ends as before): write it again.
    if (!QFileInfo::exists(unfinished_tail_note_path(path))) {
        if (const Status noted = write_note(path, end, tail); !noted)
            return noted;
    }
    return replace_tail_after_note(path, end, tail);
}

void drop_file_tail_note(const QString &path)
{
    const std::lock_guard<std::mutex> held(tail_lock());
    remove_note(path);
}

void settle_unfinished_tail(const QString &path)
{
    const QString note_path = unfinished_tail_note_path(path);
    if (!QFileInfo::exists(note_path))
        return;
    const std::lock_guard<std::mutex> held(tail_lock());
    const BoundedRead note_file = read_regular_file(note_path, kNoteLimit);
    if (!note_file.exists)
        return; // settled meanwhile
    const std::optional<TailNote> note
        = note_file.read ? parsed_note(note_file.bytes) : std::nullopt;
    const BoundedRead file = read_regular_file(path, kSettledFileLimit);
    if (note && file.exists && !file.read)
        return; // left for a moment when it can be read
    const QByteArrayView content(file.bytes);
    // A file longer than either end makes it has grown since, by a later change of its own: the
    // note is stale and putting the old end back would cut that change off.
    const bool same_file = note && file.read && content.size() >= note->keep
        && content.size() <= note->keep + std::max(note->old_tail.size(), note->new_tail.size())
        && crc_of(content.first(note->keep)) == note->kept_crc;
    if (!same_file) {
        QFile::remove(note_path);
        return;
    }
    const QByteArrayView end = content.sliced(note->keep);
    if (end == QByteArrayView(note->new_tail) || end == QByteArrayView(note->old_tail)) {
        QFile::remove(note_path);
        return;
    }
#if defined(Q_OS_UNIX)
    const int fd = open_unchanged(path, content.size());
    if (fd < 0)
        return;
    const bool undone = write_end(fd, note->keep, note->old_tail) == 0;
    ::close(fd);
    if (undone)
        QFile::remove(note_path);
#endif
}
