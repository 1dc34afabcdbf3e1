// SPDX-License-Identifier: GPL-3.0-or-later
#include "support_fonts.h"

#include "render/font.h"

QString system_liberation_sans(bool bold)
{
    restore_system_font_folders();
    return find_font_file(bold ? QStringLiteral("LiberationSans-Bold.ttf")
                               : QStringLiteral("LiberationSans-Regular.ttf"));
}
