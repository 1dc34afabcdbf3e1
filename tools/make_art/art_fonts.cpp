/*
 * Turns two Liberation Sans font files into QFont objects of an exact pixel size. load_art_fonts
 * takes the first folder that holds both files, registers them with Qt and keeps the family names
 * Qt reports, and ArtFonts later builds its fonts from those names. A QGuiApplication has to exist
 * before the loading, because QFontDatabase depends on it.
 */
#include "art_fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QStringList>

namespace {

QFont art_font(const QString &family, int pixel_size, QFont::Weight weight)
{
    QFont font(family);
    // A pixel size, unlike a point size, does not depend on the screen's DPI, so the text keeps
    // its extent in the picture.
    font.setPixelSize(pixel_size);
    // The regular and bold files can report the same family name, so the weight is what picks the
    // face.
    font.setWeight(weight);
    // Hinting depends on the machine's font configuration; unhinted outlines do not.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

std::optional<QString> add_font_file(const QString &path)
{
    const int id = QFontDatabase::addApplicationFont(path);
    // Qt answers -1 when it cannot load the file as a font.
    if (id < 0)
        return std::nullopt;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return std::nullopt;
    return families.first();
}

} // namespace

QFont ArtFonts::regular(int pixel_size) const
{
    return art_font(regular_family, pixel_size, QFont::Normal);
}

QFont ArtFonts::bold(int pixel_size) const
{
    return art_font(bold_family, pixel_size, QFont::Bold);
}

ArtFontsResult load_art_fonts(const QString &font_dir)
{
    const QStringList dirs = font_dir.isEmpty()
        ? QStringList { QStringLiteral("/usr/share/fonts/truetype/liberation2"),
              QStringLiteral("/usr/share/fonts/truetype/liberation") }
        : QStringList { font_dir };
    const QString regular_file = QStringLiteral("LiberationSans-Regular.ttf");
    const QString bold_file = QStringLiteral("LiberationSans-Bold.ttf");

    for (const QString &dir : dirs) {
        const QDir folder(dir);
        if (!QFileInfo::exists(folder.filePath(regular_file))
            || !QFileInfo::exists(folder.filePath(bold_file)))
            continue;
        const auto regular = add_font_file(folder.filePath(regular_file));
        const auto bold = add_font_file(folder.filePath(bold_file));
        // A folder that has both files ends the search even when loading fails: the error names it
        // and the next folder is not tried.
        if (!regular || !bold)
            return { std::nullopt,
                QStringLiteral("cannot load the Liberation Sans files in ") + dir };
        return { ArtFonts { *regular, *bold }, QString() };
    }
    return { std::nullopt,
        QStringLiteral("Liberation Sans (") + regular_file + QStringLiteral(", ") + bold_file
            + QStringLiteral(") not found in ") + dirs.join(QStringLiteral(", "))
            + QStringLiteral("; install fonts-liberation2 or pass --font-dir") };
}
