#pragma once

// What this process last wrote to a file, so that the next reading can tell cheaply whether
// the file still holds exactly those bytes and skip proving their form again.
//
//   file_stamp(path, bytes) -> the file's identity now, with a CRC-64 of `bytes`
//   remember_file(path, stamp[, end]) / forget_file(path) / is_remembered(path, stamp)
//   unchanged_file_end(path) -> the end remembered with the stamp, while the file is unchanged
//
// A stamp is the device, inode, size, modification and status-change times (ns) of the file plus
// the CRC-64 of its content. A reader that has the bytes compares their CRC as well, so even an
// edit that keeps the size and both times is seen; ISA-L's CRC-64 runs at memory speed. A change
// of the file's end alone needs no read of what stays: the system sets the status-change time
// on every write and on every change of the other times, which no program can put back, so an
// equal identity without the CRC already says the file was not touched since.

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>

#include "storage/file_tail.h"

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    std::uint64_t crc = 0;

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// Nothing when the file cannot be examined (or the platform gives no inode), or when the
// content's length differs from the file's size.
std::optional<FileStamp> file_stamp(
    const QString &path, std::initializer_list<QByteArrayView> content);
// The same when the content's length and CRC-64 are already known.
std::optional<FileStamp> file_stamp_of(const QString &path, std::int64_t length, std::uint64_t crc);

void remember_file(const QString &path, const FileStamp &stamp);
// The same with the file's end as it was written: what its next change of the end replaces.
void remember_file(const QString &path, const FileStamp &stamp, const FileEnd &end);
void forget_file(const QString &path);
bool is_remembered(const QString &path, const FileStamp &stamp);
// The end remembered with the file, when the file's identity (all but the CRC) is still the one
// remembered; nothing otherwise.
std::optional<FileEnd> unchanged_file_end(const QString &path);
