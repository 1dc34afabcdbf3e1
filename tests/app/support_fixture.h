#pragma once

// Test doubles of the platform seams and a fixture that gives each test its own HOME and
// working folder, so no test ever reads or writes the real user's files.

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <deque>
#include <memory>
#include <vector>

#include "app/clock.h"
#include "app/desktop_opener.h"
#include "app/prompter.h"

class ReceiptApp;

// The whole content of a file, or "<missing>" when it cannot be read.
QByteArray file_bytes(const QString &path);
// Writes a file whole, creating its folder first; false when that fails.
bool write_file_bytes(const QString &path, const QByteArray &bytes);

class ScriptedPrompter final : public Prompter {
public:
    struct Message {
        QString kind; // "information", "warning", "critical" or "question"
        QString title;
        QString text;
    };
    struct Dialog {
        QString kind; // "open_file", "choose_folder" or "save_file"
        QString title;
        QString start_dir;
        QString filter;
    };

    std::vector<Message> messages;
    std::vector<Dialog> dialogs;
    std::deque<bool> question_answers; // an empty queue answers No
    std::deque<QString> file_answers; // an empty queue cancels
    std::deque<QString> folder_answers; // an empty queue cancels
    std::deque<QString> save_answers; // an empty queue cancels

    void information(QWidget *, const QString &title, const QString &text) override;
    void warning(QWidget *, const QString &title, const QString &text) override;
    void critical(QWidget *, const QString &title, const QString &text) override;
    bool question(QWidget *, const QString &title, const QString &text) override;
    QString open_file(
        QWidget *, const QString &title, const QString &start_dir, const QString &filter) override;
    QString choose_folder(QWidget *, const QString &caption, const QString &start_dir) override;
    QString save_file(
        QWidget *, const QString &title, const QString &start_path, const QString &filter) override;

    // The last message, or an empty one when nothing was said.
    Message last() const;
    void clear()
    {
        messages.clear();
        dialogs.clear();
    }
};

class RecordingOpener final : public DesktopOpener {
public:
    QStringList opened_paths;
    QList<QUrl> opened_urls;
    bool succeed = true;

    bool open_path(const QString &path) override;
    bool open_url(const QUrl &url) override;
};

class FixedClock final : public Clock {
public:
    QDateTime current = QDateTime(QDate(2025, 1, 31), QTime(17, 45, 2));
    QDateTime now() const override { return current; }
};

// Construct one per test function: it points HOME (and LOCALAPPDATA) at a fresh temporary
// folder and makes another fresh folder the working directory; both are restored afterwards.
class AppFixture {
public:
    AppFixture();
    ~AppFixture();
    AppFixture(const AppFixture &) = delete;
    AppFixture &operator=(const AppFixture &) = delete;

    QString home_path() const { return home_.path(); }
    QString work_path() const { return work_.path(); }
    // The default data folder on this platform under the temporary HOME.
    QString default_data_folder() const;

    std::unique_ptr<ReceiptApp> make_app();

    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>();

private:
    QTemporaryDir home_;
    QTemporaryDir work_;
    QByteArray old_home_;
    QByteArray old_local_app_data_;
    QString old_cwd_;
};
