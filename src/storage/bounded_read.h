#pragma once

// The one way the program reads a file: only a regular file (a link is followed, and its target
// must be one), never more than a limit suited to the kind of file, and without ever waiting on
// a named pipe or a device.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

// Limits per kind of file, far above any real file of that kind.
// Settings, the business profile and the counters hold a few lines; a hand-made counter of
// millions of digits is still counted on in full.
inline constexpr qint64 kSmallFileLimit = 64LL * 1024 * 1024;
// Ten thousand history records take about 8 MB.
inline constexpr qint64 kRecordsFileLimit = 256LL * 1024 * 1024;
// A logo picture; its pixel count is limited again from the picture's header.
inline constexpr qint64 kLogoFileLimit = 64LL * 1024 * 1024;

struct BoundedRead {
    bool exists = false; // something stands at the path (a dangling link counts)
    bool read = false; // false with `error` when it exists but was refused or could not be read
    QByteArray bytes;
    QString error;
};

// Reads the whole file when it is a regular file of at most `limit` bytes.
BoundedRead read_regular_file(const QString &path, qint64 limit);

// read_regular_file into memory of its own, which goes back to the system as soon as `memory`
// goes, instead of staying with the allocator: for a large file read once and let go before
// other large work, whose memory would otherwise stack on the memory the allocator keeps.
// `read.bytes` reads that memory where it is (QByteArray::fromRawData), with a zero byte after
// its end, and must not be used once `memory` has gone. Where the platform has no such memory,
// the bytes are read as read_regular_file reads them and `memory` is empty.
struct SeparateRead {
    BoundedRead read;
    std::shared_ptr<void> memory;
};
SeparateRead read_regular_file_separately(const QString &path, qint64 limit);

// The same checks, for a reader that reads the file a piece at a time: the file opened for
// reading, or nothing with `result` saying why (`bytes` stays empty).
std::unique_ptr<QFile> open_regular_file(const QString &path, qint64 limit, BoundedRead &result);
