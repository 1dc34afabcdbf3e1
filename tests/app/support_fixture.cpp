/*
 * Lets a test drive the app without a person at the screen and with its home and working folders
 * redirected. The prompter records what the app says or asks and takes its answers from queues
 * that the test fills beforehand; the opener records each request and returns a preset result. The
 * app from make_app shares these objects with the test, so answers can be queued and records read
 * while it runs. The redirection lasts as long as the fixture, so the app should be destroyed
 * first.
 */
#include "support_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/receipt_app.h"

QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    // The marker tells a file that cannot be opened from an empty one, which gives no bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<missing>");
}

bool write_file_bytes(const QString &path, const QByteArray &bytes)
{
    // The result is not checked here, since a folder that could not be made shows up as the open
    // failing below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

namespace {

// The next scripted answer of a dialog; an empty queue cancels.
QString next_answer(std::deque<QString> &answers)
{
    if (answers.empty())
        return {};
    QString answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

void ScriptedPrompter::information(QWidget *, const QString &title, const QString &text)
{
    messages.push_back({ QStringLiteral("information"), title, text });
}

void ScriptedPrompter::warning(QWidget *, const QString &title, const QString &text)
{
    messages.push_back({ QStringLiteral("warning"), title, text });
}

void ScriptedPrompter::critical(QWidget *, const QString &title, const QString &text)
{
    messages.push_back({ QStringLiteral("critical"), title, text });
}

bool ScriptedPrompter::question(QWidget *, const QString &title, const QString &text)
{
    // The question is recorded before an answer is looked for, so one that falls back to No still
    // leaves its trace.
    messages.push_back({ QStringLiteral("question"), title, text });
    if (question_answers.empty())
        return false;
    const bool answer = question_answers.front();
    question_answers.pop_front();
    return answer;
}

QString ScriptedPrompter::open_file(
    QWidget *, const QString &title, const QString &start_dir, const QString &filter)
{
    dialogs.push_back({ QStringLiteral("open_file"), title, start_dir, filter });
    return next_answer(file_answers);
}

QString ScriptedPrompter::choose_folder(QWidget *, const QString &caption, const QString &start_dir)
{
    dialogs.push_back({ QStringLiteral("choose_folder"), caption, start_dir, {} });
    return next_answer(folder_answers);
}

QString ScriptedPrompter::save_file(
    QWidget *, const QString &title, const QString &start_path, const QString &filter)
{
    dialogs.push_back({ QStringLiteral("save_file"), title, start_path, filter });
    return next_answer(save_answers);
}

ScriptedPrompter::Message ScriptedPrompter::last() const
{
    return messages.empty() ? Message {} : messages.back();
}

bool RecordingOpener::open_path(const QString &path)
{
    opened_paths << path;
    return succeed;
}

bool RecordingOpener::open_url(const QUrl &url)
{
    opened_urls << url;
    return succeed;
}

// The old values are read in the initializer list, before the body overwrites them.
AppFixture::AppFixture()
    : old_home_(qgetenv("HOME"))
    , old_local_app_data_(qgetenv("LOCALAPPDATA"))
    , old_cwd_(QDir::currentPath())
{
    qputenv("HOME", QFile::encodeName(home_.path()));
    qputenv("LOCALAPPDATA", QFile::encodeName(home_.path()));
    QDir::setCurrent(work_.path());
}

AppFixture::~AppFixture()
{
    // The working folder is left first: the temporary folders are removed after this body, and
    // some platforms refuse to remove a folder that is still current.
    QDir::setCurrent(old_cwd_);
    qputenv("HOME", old_home_);
    // qgetenv gives an empty value for an unset variable too, so an empty one is restored as
    // unset.
    if (old_local_app_data_.isEmpty())
        qunsetenv("LOCALAPPDATA");
    else
        qputenv("LOCALAPPDATA", old_local_app_data_);
}

QString AppFixture::default_data_folder() const
{
#if defined(Q_OS_WIN)
    return QDir(home_.path()).filePath(QStringLiteral("Norvale/Ledgerine"));
#elif defined(Q_OS_MACOS)
    return QDir(home_.path())
        .filePath(QStringLiteral("Library/Application Support/Norvale/Ledgerine"));
#else
    return QDir(home_.path()).filePath(QStringLiteral(".local/share/Norvale/Ledgerine"));
#endif
}

std::unique_ptr<ReceiptApp> AppFixture::make_app()
{
    return std::make_unique<ReceiptApp>(PlatformSeams { prompter, opener, clock });
}
