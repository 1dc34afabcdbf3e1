#pragma once

// A second process on one data folder: the test program itself, started again with
// "--hold <folder>", takes the folder's lock, says "held" (or "refused") on its output and keeps
// the lock until its input closes or it is killed. A test's main() calls
// hold_lock_if_asked(argc, argv) first.

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <cstdio>
#include <optional>
#include <unistd.h>

#include "storage/data_folder_lock.h"

// The other process: this very test program started with "--hold <folder>" takes the folder's
// lock, says so on its output and keeps the lock until its input closes (or it is killed).
inline int hold_lock_in_child(const QString &folder)
{
    const auto lock = DataFolderLock::take(folder);
    std::fputs(lock ? "held\n" : "refused\n", stdout);
    std::fflush(stdout);
    char byte = 0;
    while (::read(0, &byte, 1) > 0) { }
    return lock ? 0 : 1;
}

class Holder {
public:
    explicit Holder(const QString &folder)
    {
        process_.start(
            QCoreApplication::applicationFilePath(), { QStringLiteral("--hold"), folder });
        started_ = process_.waitForStarted(10000) && process_.waitForReadyRead(10000);
        answer_ = process_.readLine().trimmed();
    }
    ~Holder()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
    bool holds() const { return started_ && answer_ == "held"; }
    QByteArray answer() const { return answer_; }
    void let_go()
    {
        process_.closeWriteChannel();
        process_.waitForFinished(10000);
    }
    void die()
    {
        process_.kill(); // no chance to remove its lock file
        process_.waitForFinished(10000);
    }

private:
    QProcess process_;
    bool started_ = false;
    QByteArray answer_;
};

// The child's exit code when this run is the child, nothing when it is the test itself.
inline std::optional<int> hold_lock_if_asked(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--hold")
        return hold_lock_in_child(QString::fromLocal8Bit(argv[2]));
    return std::nullopt;
}
