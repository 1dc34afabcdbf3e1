#pragma once

// Changes the end of a large file in place, so that a new record costs the few bytes it adds
// rather than a rewrite of everything before it, with the same promise as a rewrite: a killed
// process, a power cut or a full disk leave the old content or the new, never anything between.
//
// Before the file is touched, a note beside it (".<name>.unfinished") records the bytes being
// replaced and the ones replacing them, and is synced to the disk. The note is removed once the
// new end is synced. A note found later means the change was cut short: when the new end is all
// there it is kept, otherwise the old end is put back. Every read of a data file first settles
// such a note (read_file_bytes), so no reader ever sees a half-changed file.
//
// Only on systems with positional writes and syncs (Unix); elsewhere callers rewrite the file.

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

#include "model/result.h"

// Whether replace_file_tail is available here.
bool can_replace_file_tails();

// What a change needs to know of the file as it was read: its size, how much of it stays (with
// the CRC-64 of those bytes), and the bytes after them. Small, so that a change worked out ahead
// need not hold the whole file.
struct FileEnd {
    qint64 size = 0;
    qint64 keep = 0;
    std::uint64_t kept_crc = 0;
    QByteArray old_tail;
};
// Nothing when `keep` lies outside the content.
std::optional<FileEnd> file_end_of(QByteArrayView content, qsizetype keep);

// The CRC-64 of the kept bytes followed by `tail`: that of the file after the change.
std::uint64_t crc_after_change(const FileEnd &end, QByteArrayView tail);

// The file holds what `end` was taken of (as just read): its first `end.keep` bytes stay, and
// `tail` becomes everything after them. Fails, with the file as it was, when the file no longer
// has the size it had or when a write fails.
Status replace_file_tail(const QString &path, const FileEnd &end, QByteArrayView tail);

// replace_file_tail in two steps, so that the note's sync to the disk can overlap other work:
// note_file_tail_change writes and syncs the note and leaves the file untouched (what a change
// cut short right after it leaves behind); replace_noted_file_tail then changes the file, with
// the same arguments. A change given up in between is dropped with drop_file_tail_note, which
// removes the note; left behind, the note is settled by the next read.
Status note_file_tail_change(const QString &path, const FileEnd &end, QByteArrayView tail);
Status replace_noted_file_tail(const QString &path, const FileEnd &end, QByteArrayView tail);
void drop_file_tail_note(const QString &path);

// Completes or undoes a change cut short, as described above; nothing when there is no note.
// A note that does not belong to the file as it stands (the file was replaced since) is removed
// and the file left alone.
void settle_unfinished_tail(const QString &path);

// The note's name beside the file.
QString unfinished_tail_note_path(const QString &path);
