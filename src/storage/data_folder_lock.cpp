#include "storage/data_folder_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

QString DataFolderLock::file_name()
{
    return QStringLiteral(".ledgerine.lock");
}

QString data_folder_in_use_reason()
{
    return QStringLiteral("Another Ledgerine window is using this data folder.");
}

Result<std::shared_ptr<DataFolderLock>> DataFolderLock::take(const QString &data_folder)
{
    const QString folder = QDir::cleanPath(QFileInfo(data_folder).absoluteFilePath());
    if (!QDir().mkpath(folder))
        return Failure { QStringLiteral("The data folder could not be created.") };
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(file_name()));
    // Never stale by age: a window may run for weeks. A lock whose process has ended is
    // recognised as stale all the same and taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return Failure { data_folder_in_use_reason() };
        return Failure { QStringLiteral("The lock file in the data folder could not be made.") };
    }
    return std::shared_ptr<DataFolderLock>(new DataFolderLock(folder, std::move(lock)));
}

DataFolderLock::DataFolderLock(QString folder, std::unique_ptr<QLockFile> lock)
    : folder_(std::move(folder))
    , lock_(std::move(lock))
{
}

DataFolderLock::~DataFolderLock() = default;
