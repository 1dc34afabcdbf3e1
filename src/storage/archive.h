#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

// Moving old receipt files (PNG and PDF) from the output folder into the archive folder,
// rebuilding the year and month folders below the archive.

struct ArchivedFile {
    QString from;
    QString to;
};

struct ArchiveOutcome {
    std::vector<ArchivedFile> moved; // in the order they were moved
    QString error; // why the walk stopped; empty when it finished

    bool ok() const { return error.isEmpty(); }
    qsizetype moved_count() const { return static_cast<qsizetype>(moved.size()); }
};

// Walks output_folder top-down, each folder before the folders inside it, and moves every file
// named as the program names its documents, receipt_<yyyyMMdd_HHmmss>[_N] with ".pdf" or ".png"
// (any capitals of the extension), to the same relative place below
// archive_root. Left alone: the files of every folder whose path begins, as text, with
// archive_root's path (the archive itself and look-alikes such as "Archives"), the files directly
// in current_folder (not those of its subfolders), and symbolic links, which are neither moved nor
// followed. Where the file system ignores capitals (Windows, macOS) so do these comparisons.
// A name already taken in the archive gets "_<yyyyMMdd_HHmmss>" from `now` before its extension,
// and a counter after that when the stamped name is taken too: nothing is ever overwritten.
// A folder that cannot be listed is passed over; the first move that fails stops
// the walk, and the files moved before it stay moved.
ArchiveOutcome move_old_receipts(const QString &output_folder, const QString &archive_root,
    const QString &current_folder, const QDateTime &now);

// "name.ext" -> "name<suffix>.ext". The extension runs from the last dot; dots at the very start
// of the name do not begin one (".pdf" has none). Exposed for the tests of clash names.
QString insert_before_extension(const QString &file_name, const QString &suffix);
