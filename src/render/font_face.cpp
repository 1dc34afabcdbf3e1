/*
 * Turns font bytes into glyph bitmaps with FreeType in three steps: open_face wraps the bytes in a
 * face, make_sized adds one pixel size to it, and load_glyph renders a character at that size.
 * Sizes taken from one file share its FT_Face, whose active size is shared state, so sizing and
 * loading both activate their own size first. Openers report failure with an empty result,
 * load_glyph with a glyph filled in as far as it got.
 */
#include "render/font_face.h"

#include <QFile>

#include FT_OUTLINE_H

#include <cstring>

namespace font_detail {

namespace {

// FreeType measures in 1/64 pixel, so adding 32 before the shift rounds to the nearest pixel, with
// halves going up: 672 (10.5 pixels) gives 11 and -672 gives -10.
int round_26_6(FT_Pos value)
{
    return static_cast<int>((value + 32) >> 6);
}

} // namespace

Library make_library()
{
    FT_Library handle = nullptr;
    if (FT_Init_FreeType(&handle) != 0)
        return {};
    return Library(handle, [](FT_Library library) { FT_Done_FreeType(library); });
}

// The compiled-in font: a TrueType file built into the program as a Qt resource.
QByteArray builtin_font_bytes()
{
    QFile resource(QStringLiteral(":/fonts/builtin.ttf"));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return resource.readAll();
}

// A face from a font file's bytes, which the face keeps alive.
std::shared_ptr<FaceFile> open_face(const Library &library, QByteArray data)
{
    auto file = std::make_shared<FaceFile>();
    file->library = library;
    file->data = std::move(data);
    const auto *bytes = reinterpret_cast<const unsigned char *>(file->data.constData());
    const qint64 length = file->data.size();
    // FreeType reads the bytes in place, so the pointer is taken after the array has moved into
    // the FaceFile that owns both.
    if (!library || length <= 0
        || FT_New_Memory_Face(library.get(), bytes, static_cast<FT_Long>(length), 0, &file->face)
            != 0) {
        // Keeps the destructor from closing a face that was never opened.
        file->face = nullptr;
        return {};
    }
    if (!FT_IS_SCALABLE(file->face))
        return {}; // only outline fonts can be set at any pixel size
    return file;
}

std::shared_ptr<SizedFace> make_sized(std::shared_ptr<FaceFile> file, int pixel_size)
{
    auto sized = std::make_shared<SizedFace>();
    sized->file = std::move(file);
    FT_Face face = sized->file->face;
    if (FT_New_Size(face, &sized->size) != 0) {
        sized->size = nullptr;
        return {};
    }
    // FT_Set_Pixel_Sizes changes the active size; without this step it would alter the size of
    // another SizedFace on the same face.
    FT_Activate_Size(sized->size);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) != 0)
        return {};
    sized->pixel_size = pixel_size;
    sized->ascender = round_26_6(face->size->metrics.ascender);
    // FreeType counts the descender upwards, so it is normally negative: -150 rounds to -2 and is
    // stored as 2.
    sized->descender = -round_26_6(face->size->metrics.descender);
    return sized;
}

// Hinted outlines only: embedded bitmap strikes would bring unsmoothed glyphs onto the page.
FontGlyph load_glyph(SizedFace &sized, char32_t code_point)
{
    FontGlyph glyph;
    FT_Face face = sized.file->face;
    FT_Activate_Size(sized.size);
    const FT_UInt index = FT_Get_Char_Index(face, code_point);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
        return glyph;
    FT_GlyphSlot slot = face->glyph;
    glyph.advance = round_26_6(slot->metrics.horiAdvance);
    // A space ends here with its advance set and no ink.
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0)
        return glyph;
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    glyph.ink_x_min = static_cast<int>(box.xMin >> 6); // floor, for negative values too
    glyph.ink_y_min = static_cast<int>(box.yMin >> 6);
    glyph.ink_x_max = static_cast<int>((box.xMax + 63) >> 6); // ceil
    glyph.ink_y_max = static_cast<int>((box.yMax + 63) >> 6);
    // Rendering turns the slot's outline into a bitmap, so the ink box has to be read before this
    // call.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return glyph;
    const FT_Bitmap &bitmap = slot->bitmap; // 8-bit coverage for an anti-aliased outline
    glyph.bitmap_left = slot->bitmap_left;
    glyph.bitmap_top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
    // Rows are copied singly because the bitmap's pitch may differ from its width, while coverage
    // is packed without gaps.
    for (int y = 0; y < glyph.rows; ++y) {
        std::memcpy(glyph.coverage.data() + static_cast<std::size_t>(y) * glyph.width,
            bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch,
            static_cast<std::size_t>(glyph.width));
    }
    return glyph;
}

} // namespace font_detail
