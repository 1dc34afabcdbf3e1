#include "app/prompter.h"

#include <QFileDialog>
#include <QMessageBox>

void QtPrompter::information(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::information(parent, title, text);
}

void QtPrompter::warning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::warning(parent, title, text);
}

void QtPrompter::critical(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox::critical(parent, title, text);
}

bool QtPrompter::question(QWidget *parent, const QString &title, const QString &text)
{
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
        == QMessageBox::Yes;
}

QString QtPrompter::open_file(QWidget *parent, const QString &title, const QString &start_dir,
                              const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, start_dir, filter);
}

QString QtPrompter::choose_folder(QWidget *parent, const QString &caption,
                                  const QString &start_dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, start_dir,
                                             QFileDialog::ShowDirsOnly);
}
