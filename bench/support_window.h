#pragma once

// What the benchmarks that build a main window share: seams that never block, and a scratch
// folder that serves as HOME and working folder so no real user's files are touched.

#include <QTemporaryDir>
#include <QUrl>

#include "app/desktop_opener.h"
#include "app/prompter.h"

// Answers No to every question and cancels every dialog.
class SilentPrompter final : public Prompter {
public:
    void information(QWidget *, const QString &, const QString &) override { }
    void warning(QWidget *, const QString &, const QString &) override { }
    void critical(QWidget *, const QString &, const QString &) override { }
    bool question(QWidget *, const QString &, const QString &) override { return false; }
    QString open_file(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString choose_folder(QWidget *, const QString &, const QString &) override { return {}; }
    QString save_file(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
};

// Claims to open everything and starts nothing.
class IdleOpener final : public DesktopOpener {
public:
    bool open_path(const QString &) override { return true; }
    bool open_url(const QUrl &) override { return true; }
};

QTemporaryDir &bench_scratch();

// Selects the offscreen platform (unless one is chosen) and points HOME, LOCALAPPDATA and the
// working folder at the scratch folder. Call before QApplication exists.
void isolate_window_benchmarks();

// Creates the application and runs every registered benchmark.
int run_window_benchmarks(int argc, char **argv);
