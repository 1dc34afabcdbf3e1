// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The machine's Liberation Sans file, found the way the program finds its fonts: by file name
// in the system's font folders (Debian 12 keeps it under truetype/liberation2/, Debian 13 under
// truetype/liberation/). Puts the font folders back to the system's list, so call it before a
// test sets its own. Empty when the font is not installed.
QString system_liberation_sans(bool bold);

// Makes `folder` the working folder holding the page's fonts (Liberation Sans as arial.ttf and
// arialbd.ttf, where the program looks first) and searches no system folder, so every page
// test draws with the same fonts on every machine. False when the fonts could not be put there.
bool use_page_fonts_in(const QString &folder);
