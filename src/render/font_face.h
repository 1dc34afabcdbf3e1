#pragma once

// One opened font file and one pixel size of it, as FreeType holds them, and the few steps that
// make them: opening a face from a file's bytes, setting a size, loading a glyph. The registry
// in font.cpp decides which files and sizes are opened and keeps them.

#include <QByteArray>
#include <QString>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <memory>
#include <unordered_map>

#include "render/font.h"

namespace font_detail {

using Library = std::shared_ptr<FT_LibraryRec_>;

// One opened font file. A FreeType face is not safe to use from two threads at once; fonts are
// used on the drawing thread only (see font.h), so no face takes a lock.
struct FaceFile {
    Library library; // outlives the face: members are destroyed in reverse order
    QByteArray data; // the file's bytes, kept alive for FreeType
    FT_Face face = nullptr;

    FaceFile() = default;
    FaceFile(const FaceFile &) = delete;
    FaceFile &operator=(const FaceFile &) = delete;
    ~FaceFile()
    {
        if (face)
            FT_Done_Face(face);
    }
};

struct SizedFace {
    std::shared_ptr<FaceFile> file;
    FT_Size size = nullptr;
    int pixel_size = 0;
    bool bold = false;
    bool builtin = false;
    QString path;
    QString key; // the file's cache key: path, time and length
    int ascender = 0;
    int descender = 0; // whole pixels below the baseline, positive
    std::unordered_map<char32_t, FontGlyph> glyphs;

    SizedFace() = default;
    SizedFace(const SizedFace &) = delete;
    SizedFace &operator=(const SizedFace &) = delete;
    ~SizedFace()
    {
        if (size)
            FT_Done_Size(size);
    }
};

// FreeType's state for the whole process, shut down when the last face using it is gone.
Library make_library();

// The compiled-in font: a TrueType file built into the program as a Qt resource.
QByteArray builtin_font_bytes();

// A face from a font file's bytes, which the face keeps alive; empty for anything that is not
// an outline font FreeType can open.
std::shared_ptr<FaceFile> open_face(const Library &library, QByteArray data);

// The face set at a pixel size, with its ascender and descender in whole pixels.
std::shared_ptr<SizedFace> make_sized(std::shared_ptr<FaceFile> file, int pixel_size);

// One character's hinted, anti-aliased glyph at the face's size.
FontGlyph load_glyph(SizedFace &sized, char32_t code_point);

} // namespace font_detail
