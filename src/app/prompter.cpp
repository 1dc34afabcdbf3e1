#include "app/prompter.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {

// Messages carry what the user typed or a file held (customer names, folder paths, reasons), so
// they are always shown as plain text: read as markup, an <img> tag in a customer name would make
// the message box read whatever file it names (/dev/zero until memory runs out, a pipe forever).
QMessageBox::StandardButton show_message(QMessageBox::Icon icon, QWidget *parent,
    const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton default_button)
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(default_button);
    if (box.exec() == -1)
        return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
}

} // namespace

void QtPrompter::information(QWidget *parent, const QString &title, const QString &text)
{
    show_message(
        QMessageBox::Information, parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void QtPrompter::warning(QWidget *parent, const QString &title, const QString &text)
{
    show_message(QMessageBox::Warning, parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void QtPrompter::critical(QWidget *parent, const QString &title, const QString &text)
{
    show_message(
        QMessageBox::Critical, parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

bool QtPrompter::question(QWidget *parent, const QString &title, const QString &text)
{
    return show_message(QMessageBox::Question, parent, title, text,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

QString QtPrompter::open_file(
    QWidget *parent, const QString &title, const QString &start_dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, start_dir, filter);
}

QString QtPrompter::choose_folder(QWidget *parent, const QString &caption, const QString &start_dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, start_dir, QFileDialog::ShowDirsOnly);
}

QString QtPrompter::save_file(
    QWidget *parent, const QString &title, const QString &start_path, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, title, start_path, filter);
}
