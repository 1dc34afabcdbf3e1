#pragma once

// File helpers shared by the storage tests.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace storage_files {

// The bytes of a file below tests/storage/data, with its line breaks made the platform's own, as
// the application writes them.
QByteArray expected(const QString &name);

// The bytes of a file, or "<missing>" when it cannot be read.
QByteArray bytes_of(const QString &path);

// Writes the bytes, creating the folder; false when that fails.
bool put(const QString &path, const QByteArray &bytes);

// Every name in the folder, hidden ones (temporary files and notes) included.
QStringList names_in(const QString &folder);

} // namespace storage_files
