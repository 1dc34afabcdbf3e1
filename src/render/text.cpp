#include "render/text.h"

#include <algorithm>
#include <vector>

namespace {

const QString ellipsis = QStringLiteral("...");

// The extent of one line (no line breaks) set from the pen's start at x = 0 on the baseline,
// y upwards as FreeType has it, grown one glyph at a time. The pen's path along the baseline
// counts, so the origin and the end of the last advance are always inside.
struct LineExtent {
    int x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    int pen = 0;

    void add(const FontGlyph &glyph)
    {
        if (glyph.ink_x_max > glyph.ink_x_min || glyph.ink_y_max > glyph.ink_y_min) {
            x_min = std::min(x_min, pen + glyph.ink_x_min);
            x_max = std::max(x_max, pen + glyph.ink_x_max);
            y_min = std::min(y_min, glyph.ink_y_min);
            y_max = std::max(y_max, glyph.ink_y_max);
        }
        pen += glyph.advance;
        x_max = std::max(x_max, pen);
    }

    // As a text box: y downwards from the ascender line.
    TextBox box(int ascender) const { return { x_min, ascender - y_max, x_max, ascender - y_min }; }
};

TextBox line_box(const std::u32string_view code_points, const Font &font)
{
    LineExtent extent;
    for (const char32_t code_point : code_points)
        extent.add(font.glyph(code_point));
    return extent.box(font.ascender());
}

std::vector<std::u32string> split_lines(const QString &text)
{
    std::vector<std::u32string> lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        lines.push_back(line.toStdU32String());
    return lines;
}

// Lines of a text with line breaks stand one ascender (the box bottom of "A") plus 4 apart.
int line_spacing(const Font &font)
{
    return line_box(U"A", font).bottom + 4;
}

TextBox unite(const TextBox &a, const TextBox &b)
{
    return { std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
        std::max(a.bottom, b.bottom) };
}

void draw_line_at(
    Canvas &page, std::u32string_view code_points, const Font &font, Rgb colour, int x, int y)
{
    const TextBox box = line_box(code_points, font);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    // Only the part of the line that lands on the page gets a mask: a line far wider than the
    // page (a pasted word of a million letters, a counter file of millions of digits) must not
    // cost memory in proportion to its length. What lies off the page is clipped anyway.
    const int clip_left = std::max(box.left, -x);
    const int clip_top = std::max(box.top, -y);
    const int clip_right = std::min(box.right, page.width() - x);
    const int clip_bottom = std::min(box.bottom, page.height() - y);
    if (clip_right <= clip_left || clip_bottom <= clip_top)
        return;
    if (std::vector<DrawnText> *record = page.text_record()) {
        record->push_back({ QString::fromStdU32String(std::u32string(code_points)), font, x, y,
            { x + box.left, y + box.top, x + box.right, y + box.bottom } });
    }
    const int width = clip_right - clip_left;
    const int height = clip_bottom - clip_top;
    // One coverage mask for the whole line: where glyphs overlap the stronger coverage wins,
    // so the overlap is not darkened twice.
    const int ascender = font.ascender();
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(width) * height, 0);
    int pen = 0;
    for (const char32_t code_point : code_points) {
        const FontGlyph &glyph = font.glyph(code_point);
        const int left = pen + glyph.bitmap_left - clip_left;
        const int top = ascender - glyph.bitmap_top - clip_top;
        pen += glyph.advance;
        if (left >= width || left + glyph.width <= 0)
            continue;
        for (int gy = 0; gy < glyph.rows; ++gy) {
            const int my = top + gy;
            if (my < 0 || my >= height)
                continue;
            const std::uint8_t *source
                = glyph.coverage.data() + static_cast<std::size_t>(gy) * glyph.width;
            std::uint8_t *target = mask.data() + static_cast<std::size_t>(my) * width;
            for (int gx = 0; gx < glyph.width; ++gx) {
                const int mx = left + gx;
                if (mx >= 0 && mx < width)
                    target[mx] = std::max(target[mx], source[gx]);
            }
        }
    }
    page.blend_mask(x + clip_left, y + clip_top, mask.data(), width, height, width, colour);
}

// White space as word wrapping understands it: Unicode spaces and the ASCII separators.
bool is_white_space(QChar c)
{
    return c.isSpace() || (c.unicode() >= 0x1c && c.unicode() <= 0x1f);
}

} // namespace

TextBox text_box(const QString &text, const Font &font)
{
    if (!text.contains(QLatin1Char('\n')))
        return line_box(text.toStdU32String(), font);
    const std::vector<std::u32string> lines = split_lines(text);
    const int spacing = line_spacing(font);
    TextBox box = line_box(lines.front(), font);
    for (std::size_t k = 1; k < lines.size(); ++k) {
        TextBox next = line_box(lines[k], font);
        next.top += static_cast<int>(k) * spacing;
        next.bottom += static_cast<int>(k) * spacing;
        box = unite(box, next);
    }
    return box;
}

std::vector<DrawnText> reading_order(std::vector<DrawnText> texts)
{
    std::stable_sort(texts.begin(), texts.end(),
        [](const DrawnText &a, const DrawnText &b) { return a.y < b.y; });
    for (auto row = texts.begin(); row != texts.end();) {
        const int baseline = row->y + row->font.ascender();
        auto end = std::find_if(
            row, texts.end(), [&](const DrawnText &text) { return text.y >= baseline; });
        if (end == row)
            ++end; // a line without height is a row of its own
        std::stable_sort(
            row, end, [](const DrawnText &a, const DrawnText &b) { return a.x < b.x; });
        row = end;
    }
    return texts;
}

void draw_text(Canvas &page, const QString &text, const Font &font, Rgb colour, int x, int y)
{
    if (!text.contains(QLatin1Char('\n'))) {
        draw_line_at(page, text.toStdU32String(), font, colour, x, y);
        return;
    }
    const int spacing = line_spacing(font);
    int line_y = y;
    for (const std::u32string &line : split_lines(text)) {
        draw_line_at(page, line, font, colour, x, line_y);
        line_y += spacing;
    }
}

void draw_centered_text(Canvas &page, const QString &text, const Font &font, Rgb colour, int box_x1,
    int box_y1, int box_x2, int box_y2)
{
    const TextBox box = text_box(text, font);
    const int x = box_x1 + floor_half(box_x2 - box_x1 - box.width());
    const int y = box_y1 + floor_half(box_y2 - box_y1 - box.height());
    draw_text(page, text, font, colour, x, y);
}

void draw_right_text(
    Canvas &page, const QString &text, const Font &font, Rgb colour, int right_x, int y)
{
    draw_text(page, text, font, colour, right_x - text_box(text, font).width(), y);
}

Font fit_text_to_width(const QString &text, int max_width, int start_size, int min_size, bool bold)
{
    if (text.isEmpty())
        return get_font(start_size, bold);
    // The candidates are looked up once; every further size comes from the same file.
    const Font first = get_font(start_size, bold);
    for (int size = start_size; size >= min_size; size -= 2) {
        const Font font = size == start_size ? first : resize_font(first, size);
        if (text_box(text, font).width() <= max_width)
            return font;
    }
    return resize_font(first, min_size);
}

QStringList wrap_text_to_width(const QString &text, const Font &font, int max_width)
{
    QStringList lines;
    QString current;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && is_white_space(text[i]))
            ++i;
        if (i == n)
            break;
        const qsizetype start = i;
        while (i < n && !is_white_space(text[i]))
            ++i;
        const QString word = text.mid(start, i - start);
        const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        if (text_box(candidate, font).width() <= max_width) {
            current = candidate;
        } else {
            if (!current.isEmpty())
                lines << current;
            current = word;
        }
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

QString truncate_text_to_width(const QString &text, const Font &font, int max_width)
{
    if (text.isEmpty())
        return text;
    if (text_box(text, font).right <= max_width)
        return text;
    const std::u32string code_points = text.toStdU32String();
    const auto candidate = [&](std::size_t keep) -> QString {
        return QString::fromUcs4(code_points.data(), static_cast<qsizetype>(keep)) + ellipsis;
    };
    if (text.contains(QLatin1Char('\n'))) {
        // Several lines: each candidate measured whole.
        for (std::size_t keep = code_points.size(); keep > 0; --keep) {
            if (text_box(candidate(keep), font).right <= max_width)
                return candidate(keep);
        }
        return ellipsis;
    }
    // One line: a candidate's right edge is the larger of its kept part's right edge and the
    // dots' right edge set from the pen's end, so one pass over the text measures every
    // candidate exactly as measuring it whole would.
    const int dots_right = text_box(ellipsis, font).right;
    std::vector<int> kept_right(code_points.size() + 1), kept_pen(code_points.size() + 1);
    LineExtent extent;
    for (std::size_t k = 0; k < code_points.size(); ++k) {
        extent.add(font.glyph(code_points[k]));
        kept_right[k + 1] = extent.x_max;
        kept_pen[k + 1] = extent.pen;
    }
    for (std::size_t keep = code_points.size(); keep > 0; --keep) {
        if (std::max(kept_right[keep], kept_pen[keep] + dots_right) <= max_width)
            return candidate(keep);
    }
    return ellipsis;
}
