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

#include "model/result.h"

// Whether replace_file_tail is available here.
bool can_replace_file_tails();

// The file holds `old_content` (as just read): its first `keep` bytes stay, and `tail` becomes
// everything after them. Fails, with the file as it was, when the file no longer has the size of
// `old_content` or when a write fails.
Status replace_file_tail(
    const QString &path, QByteArrayView old_content, qsizetype keep, QByteArrayView tail);

// The first step of replace_file_tail alone: the note written and synced, the file untouched.
// What a change cut short right after it leaves behind; for tests of what happens next.
Status note_file_tail_change(
    const QString &path, QByteArrayView old_content, qsizetype keep, QByteArrayView tail);

// Completes or undoes a change cut short, as described above; nothing when there is no note.
// A note that does not belong to the file as it stands (the file was replaced since) is removed
// and the file left alone.
void settle_unfinished_tail(const QString &path);

// The note's name beside the file.
QString unfinished_tail_note_path(const QString &path);
