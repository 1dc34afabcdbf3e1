#pragma once

// The one way the program writes a file, so that a crash, a full disk or a read-only folder
// leaves either the old file or the whole new one, never a part, and the reason reaches the user
// in the system's words ("No space left on device").

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <initializer_list>

#include "model/result.h"

// Replaces `path` with the bytes through a temporary file in the same folder. Every step
// (open, each write, the flush and the rename) is checked; on any failure the temporary file is
// dropped and an existing file keeps its old content.
Status save_file_atomically(const QString &path, std::initializer_list<QByteArrayView> parts);
Status save_file_atomically(const QString &path, const QByteArray &bytes);

// Makes a new file at `path` with the bytes, whole or not at all, and never replaces anything
// that stands there (a file, a link, a folder, whatever made it): the bytes go to a temporary
// file in the same folder, which then takes the name only if the name is still free. Two
// documents therefore never share a file.
Status create_file_exclusively(const QString &path, const QByteArray &bytes);
