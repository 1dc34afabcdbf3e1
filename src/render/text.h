#pragma once

// Text on the receipt page: measuring, placing, fitting, wrapping and shortening.
//
// The text box of a text in a font is the rectangle (left, top, right, bottom) of the text
// placed with its anchor at the origin. The anchor is the left end of the ascender line: the
// pen starts at x = 0 and the font's ascender line lies at y = 0, y downwards. The box is the
// union of every glyph's ink box (whole pixels) and of the pen's path along the baseline from
// the origin to the end of the last advance; so left <= 0, right >= the advance width,
// top <= the ascender. An empty text has width 0 and height 0: its box is the pen's starting
// point on the baseline, (0, ascender, 0, ascender).
// Glyphs are placed one code point at a time at whole-pixel pen positions from their hinted
// advances, without kerning. A text holding line breaks ("\n") is set as several lines, each
// lower than the one before by the font's ascender + 4; its box is the union of the lines'.
//
//   TextBox text_box(text, font)
//   void draw_text(page, text, font, colour, x, y)            anchor at (x, y)
//   void draw_centered_text(page, text, font, colour, box_x1, box_y1, box_x2, box_y2)
//       at (box_x1 + floor_half(box_x2 - box_x1 - width), box_y1 + floor_half(box_y2 - box_y1
//       - height)); a text larger than the box overhangs it on both sides.
//   void draw_right_text(page, text, font, colour, right_x, y) at (right_x - width, y)
//   Font fit_text_to_width(text, max_width, start_size = 44, min_size = 18, bold = true)
//       the first size from start_size down in steps of 2, while at least min_size, whose width
//       is <= max_width; else the font of min_size (tried or not).
//   QStringList wrap_text_to_width(text, font, max_width)
//       greedy word wrap at runs of white space; a word wider than max_width gets a line of
//       its own and is never split; an empty text gives no lines.
//   QString truncate_text_to_width(text, font, max_width)
//       compares the box's right edge (not its width) with max_width; the text unchanged when
//       it fits, else the longest prefix (whole code points) followed by "..." that fits, else
//       "..." alone. White space at the cut is kept.
//
// Measuring needs no page: these are functions of the text and the font alone.
// Drawing blends the glyphs' anti-aliased coverage in the colour over the page.

#include "render/canvas.h"
#include "render/font.h"

#include <QString>
#include <QStringList>

#include <vector>

struct TextBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const TextBox &, const TextBox &) = default;
};

TextBox text_box(const QString &text, const Font &font);

// One line of text as drawn on a page, reported to the canvas's text record (Canvas::
// record_texts) by every drawing call below: what the PDF's text layer needs to lay the same
// characters over the picture. A text with line breaks gives one entry per drawn line; a line
// that puts no ink on the page gives none.
struct DrawnText {
    QString text; // the line's characters, as drawn
    Font font; // the face and pixel size it was set in
    int x = 0; // the pen's start
    int y = 0; // the ascender line (the drawing anchor); the baseline is y + font.ascender()
    TextBox box; // the line's text box on the page (ink and pen path)
};

// Lines in the order a reader takes them: top to bottom, and left to right within a row. A
// row is the highest remaining line and every line whose top lies above that line's baseline.
std::vector<DrawnText> reading_order(std::vector<DrawnText> texts);

void draw_text(Canvas &page, const QString &text, const Font &font, Rgb colour, int x, int y);

void draw_centered_text(Canvas &page, const QString &text, const Font &font, Rgb colour, int box_x1,
    int box_y1, int box_x2, int box_y2);

void draw_right_text(
    Canvas &page, const QString &text, const Font &font, Rgb colour, int right_x, int y);

Font fit_text_to_width(
    const QString &text, int max_width, int start_size = 44, int min_size = 18, bool bold = true);

QStringList wrap_text_to_width(const QString &text, const Font &font, int max_width);

QString truncate_text_to_width(const QString &text, const Font &font, int max_width);
