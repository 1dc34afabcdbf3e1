#pragma once

// One data folder has one window: two windows saving customers, history and counters in the
// same folder would each overwrite what the other wrote. The lock is a file in the data folder
// that names the process holding it; a lock left behind by a process that no longer runs (a
// crash, a power cut) is taken over.

#include <QString>

#include <memory>

#include "model/result.h"

class QLockFile;

class DataFolderLock {
public:
    // The lock file's name inside the data folder.
    static QString file_name();

    // Takes the folder's lock, making the folder when it is missing. Fails when another
    // running window holds it, or when the lock file cannot be made (with the system's reason).
    static Result<std::shared_ptr<DataFolderLock>> take(const QString &data_folder);

    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    QString folder() const { return folder_; }

private:
    DataFolderLock(QString folder, std::unique_ptr<QLockFile> lock);

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
};

// The reason DataFolderLock::take gives when another window holds the folder.
QString data_folder_in_use_reason();
