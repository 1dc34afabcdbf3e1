// SPDX-License-Identifier: GPL-3.0-or-later
#include "support_fonts.h"

#include <QDir>
#include <QFile>

#include "render/font.h"

QString system_liberation_sans(bool bold)
{
    // An earlier test may have left an empty folder list, as use_page_fonts_in does.
    restore_system_font_folders();
    return find_font_file(bold ? QStringLiteral("LiberationSans-Bold.ttf")
                               : QStringLiteral("LiberationSans-Regular.ttf"));
}

bool use_page_fonts_in(const QString &folder)
{
    const QDir dir(folder);
    // QFile::copy does not overwrite, so a folder that already holds either name makes this return
    // false.
    if (!QFile::copy(system_liberation_sans(false), dir.filePath(QStringLiteral("arial.ttf")))
        || !QFile::copy(system_liberation_sans(true), dir.filePath(QStringLiteral("arialbd.ttf")))
        || !QDir::setCurrent(folder))
        return false;
    // Must follow both copies, since looking up their sources restores the system's list.
    set_font_search_folders({});
    return get_font(20, true).file_path().endsWith(QStringLiteral("arialbd.ttf"));
}
