#pragma once

#include <QString>

class QWidget;

// Every message box and file/folder dialog the window opens goes through this seam,
// so tests can script the answers and read what the user was told.
class Prompter {
public:
    virtual ~Prompter() = default;

    virtual void information(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void warning(QWidget *parent, const QString &title, const QString &text) = 0;
    virtual void critical(QWidget *parent, const QString &title, const QString &text) = 0;
    // A Yes/No question whose default button is No; true when the user answered Yes.
    virtual bool question(QWidget *parent, const QString &title, const QString &text) = 0;

    // The chosen file path, or the empty text when the user cancelled.
    virtual QString open_file(
        QWidget *parent, const QString &title, const QString &start_dir, const QString &filter)
        = 0;
    // The chosen existing folder, or the empty text when the user cancelled.
    virtual QString choose_folder(QWidget *parent, const QString &caption, const QString &start_dir)
        = 0;
    // Where to save a new file, starting at `start_path` (a folder or a proposed file); the
    // dialog has asked before an existing file is chosen. The empty text when cancelled.
    virtual QString save_file(
        QWidget *parent, const QString &title, const QString &start_path, const QString &filter)
        = 0;
};

// Real message boxes and dialogs.
class QtPrompter final : public Prompter {
public:
    void information(QWidget *parent, const QString &title, const QString &text) override;
    void warning(QWidget *parent, const QString &title, const QString &text) override;
    void critical(QWidget *parent, const QString &title, const QString &text) override;
    bool question(QWidget *parent, const QString &title, const QString &text) override;
    QString open_file(QWidget *parent, const QString &title, const QString &start_dir,
        const QString &filter) override;
    QString choose_folder(
        QWidget *parent, const QString &caption, const QString &start_dir) override;
    QString save_file(QWidget *parent, const QString &title, const QString &start_path,
        const QString &filter) override;
};
