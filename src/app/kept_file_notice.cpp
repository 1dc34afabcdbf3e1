/*
 * Turns the paths of a damaged data file and its kept copy into one message for the user.
 */
#include "app/kept_file_notice.h"

#include <QDir>
#include <QFileInfo>

#include "app/prompter.h"

void tell_kept_copy(
    Prompter &prompter, QWidget *parent, const QString &damaged_file, const QString &kept_path)
{
    if (kept_path.isEmpty())
        return;
    // One arg call fills both places, so a "%2" inside the file name is not taken for a
    // placeholder.
    prompter.information(parent, QStringLiteral("Damaged File Kept"),
        QStringLiteral("%1 could not be read, so a new file was started in its place.\n"
                       "Its old content was kept in:\n%2")
            .arg(QFileInfo(damaged_file).fileName(),
                QDir::toNativeSeparators(QFileInfo(kept_path).absoluteFilePath())));
}
