#pragma once

#include <QFont>
#include <QString>

#include <optional>

// The two faces the splash text is set in. They are loaded from their files, never looked up
// by family name, so the same fonts on another machine give the same picture.
struct ArtFonts {
    QString regular_family;
    QString bold_family;

    QFont regular(int pixel_size) const;
    QFont bold(int pixel_size) const;
};

struct ArtFontsResult {
    std::optional<ArtFonts> fonts;
    QString error;
};

// Looks for Liberation Sans in font_dir when it is given, otherwise in the Debian font folders.
ArtFontsResult load_art_fonts(const QString &font_dir);
