#pragma once

// What this process last wrote to a file, so that the next reading can tell cheaply whether
// the file still holds exactly those bytes and skip proving their form again.
//
//   file_stamp(path, bytes) -> the file's identity now, with a CRC-64 of `bytes`
//   remember_file(path, stamp) / forget_file(path) / is_remembered(path, stamp)
//
// A stamp is the device, inode, size and modification time (ns) of the file plus the CRC-64 of
// its content. The CRC is always taken of the bytes actually read, so an edit that keeps the
// size and puts the modification time back is still seen; the rest catches a file replaced by
// another process. ISA-L's CRC-64 runs at memory speed (a 6 MB history in about half a
// millisecond), far below the cost of parsing and comparing every record.

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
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
void forget_file(const QString &path);
bool is_remembered(const QString &path, const FileStamp &stamp);
// Whether anything is remembered for the file, so that proving the match is worth a read.
bool has_remembered(const QString &path);
