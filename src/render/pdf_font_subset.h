#pragma once

// A TrueType font cut down to the glyphs one document uses, for embedding in its PDF.
//
//   std::optional<FontSubset> subset_font(face_bytes, glyphs)
//       The subset of the font file `face_bytes` that holds `glyphs` (the face's own glyph
//       numbers) and what they need (parts of composite glyphs, the missing-glyph form),
//       renumbered from 0 without gaps; nothing when the bytes are not a font HarfBuzz can cut.
//       Hinting and layout tables are left out: the PDF's text layer is invisible and set
//       glyph by glyph, so neither is ever used.

#include <QByteArray>

#include <map>
#include <optional>
#include <set>
#include <string>

struct FontSubset {
    QByteArray bytes; // a complete TrueType file
    std::map<unsigned, unsigned> new_glyph; // the face's glyph number -> the subset's
    std::string postscript_name; // the font's own name, ASCII without blanks; may be empty
    int units_per_em = 1000;
    int bbox[4] = { 0, 0, 0, 0 }; // the font's box in its units: x min, y min, x max, y max
};

std::optional<FontSubset> subset_font(
    const QByteArray &face_bytes, const std::set<unsigned> &glyphs);
