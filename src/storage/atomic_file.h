#pragma once

// The one way the program writes a file, so that a crash, a full disk or a read-only folder
// leaves either the old file or the whole new one, never a part, and the reason reaches the user
// in the system's words ("No space left on device").

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <initializer_list>
#include <memory>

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

// create_file_exclusively in steps, so that other work can go on while the bytes reach the disk:
//
//   Result<NewFile> file = NewFile::write(path, bytes); // written under a temporary name
//   read it back from file->written_path() if need be, then, on any one thread at a time:
//   file->sync();       // the bytes on the disk
//   file->take_name();  // synced first if need be
//
// Until it has its name the file is invisible to everyone else; dropped before that, it is
// removed. Taking the name fails, leaving nothing, when the name is no longer free.
class NewFile {
public:
    static Result<NewFile> write(const QString &path, const QByteArray &bytes);

    NewFile(NewFile &&) noexcept;
    NewFile &operator=(NewFile &&) noexcept;
    ~NewFile();

    QString written_path() const;
    Status sync();
    Status take_name();

private:
    struct Draft;
    explicit NewFile(std::unique_ptr<Draft> draft);
    std::unique_ptr<Draft> draft_;
};
