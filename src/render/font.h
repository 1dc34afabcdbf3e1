#pragma once

// Fonts for the receipt page: TrueType faces through FreeType at a pixel size.
//
//   Font get_font(int size = 20, bool bold = false);
//       The first font that opens among, in order:
//         1. "C:/Windows/Fonts/arial.ttf"   (bold: ".../arialbd.ttf")
//         2. "C:/Windows/Fonts/calibri.ttf" (bold: ".../calibrib.ttf")
//         3. "arial.ttf"                    (bold: "arialbd.ttf"), relative to the working folder
//       each tried first by its path and then by its exact file name in the font folders
//       (searched with their subfolders); then the metric-compatible substitutes found in the
//       font folders: Liberation Sans (LiberationSans-Regular.ttf / LiberationSans-Bold.ttf),
//       Arimo (Arimo-Regular.ttf / Arimo-Bold.ttf), Carlito (Carlito-Regular.ttf /
//       Carlito-Bold.ttf). When none opens: the font compiled into the program, at
//       builtin_font_size whatever size and weight were asked for. A size below 1 opens no file.
//   Font resize_font(const Font &font, int size);
//       What get_font(size, font.bold()) gives, taken from the file that `font` came from
//       without looking the candidates up again (the whole lookup runs only when that file
//       does not open at the new size, or `font` is the built-in one). For loops that try
//       one text at many sizes.
//   Font builtin_font();
//       The compiled-in font at its fixed size.
//
//   The font folders are searched once per process; set_font_search_folders replaces them
//   (tests point them at an empty or private folder so that the machine's own fonts never
//   change a result) and restore_system_font_folders returns to the platform's list.
//   find_font_file gives the first file of that exact name in the folders, or an empty text.
//
// Opened faces and sizes are cached by file and size; a Font is a cheap handle that shares
// them, so copying it is free and results never depend on the cache.
//
// Fonts are used by one thread at a time: a page is measured and drawn on one thread (the
// window's), and its PDF text layer may then be built on another while the drawing thread
// waits for it before it draws again; a face caches its glyphs without a lock. The registry's
// own lookups (files, sizes, folders) stay guarded, so asking for a font elsewhere is safe;
// using one at the same time is not.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// One glyph at one size, hinted, in whole pixels.
struct FontGlyph {
    int advance = 0; // hinted advance width, rounded to whole pixels
    // Ink box relative to the pen on the baseline, y upwards (FreeType's convention), with the
    // minimum edges floored and the maximum edges ceiled. All 0 for a glyph without ink.
    int ink_x_min = 0;
    int ink_y_min = 0;
    int ink_x_max = 0;
    int ink_y_max = 0;
    // Anti-aliased coverage bitmap: its top-left pixel lies bitmap_left right of the pen and
    // bitmap_top above the baseline. Rows of `width` bytes, 0 to 255.
    int bitmap_left = 0;
    int bitmap_top = 0;
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;
};

namespace font_detail {
struct SizedFace;
}

class Font {
public:
    // The compiled-in font at its fixed size.
    Font();

    int size() const; // pixel size in force (builtin_font_size for the built-in font)
    bool bold() const; // true only when a bold file was opened
    bool is_builtin() const;
    QString file_path() const; // the opened file; empty for the built-in font
    int ascender() const; // the size's rounded ascender, whole pixels above the baseline
    int descender() const; // the size's rounded descender, whole pixels below the baseline

    // The face's own number of the glyph for a code point; 0 when the face has none.
    unsigned glyph_index(char32_t code_point) const;
    // The font file's bytes as loaded (from a file, or the built-in font), shared with the face
    // and valid while this font lives; empty for a font without a face.
    QByteArray face_bytes() const;
    // The same for every size taken from one loaded file, so that one copy serves them all.
    const void *face_id() const;

    // The glyph of one code point (the font's missing-glyph form when it has none).
    const FontGlyph &glyph(char32_t code_point) const;

    friend bool operator==(const Font &a, const Font &b) { return a.m_face == b.m_face; }

private:
    friend Font get_font(int size, bool bold);
    friend Font resize_font(const Font &font, int size);
    explicit Font(std::shared_ptr<font_detail::SizedFace> face);

    std::shared_ptr<font_detail::SizedFace> m_face;
};

inline constexpr int builtin_font_size = 11;

Font get_font(int size = 20, bool bold = false);
Font resize_font(const Font &font, int size);
Font builtin_font();

QStringList system_font_folders();
void set_font_search_folders(const QStringList &folders);
void restore_system_font_folders();
QString find_font_file(const QString &file_name);
