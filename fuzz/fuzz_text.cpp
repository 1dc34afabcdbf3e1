// The page's text operations on arbitrary UTF-8 in a real TrueType font: measuring, wrapping,
// shortening, fitting and drawing never crash (drawing anywhere, also off the page), wrapping never
// splits or loses a word, and shortening gives the text itself or a prefix with "...".

#include <QStringList>

#include <cstdlib>

#include "fuzz_support.h"
#include "render/canvas.h"
#include "render/font.h"
#include "render/text.h"

namespace {

QStringList words_of(const QString &text)
{
    // As the wrapping reads them: runs of white space, ASCII separators included.
    QString spaced = text;
    for (QChar &c : spaced) {
        if (c.isSpace() || (c.unicode() >= 0x1c && c.unicode() <= 0x1f))
            c = u' ';
    }
    return spaced.split(u' ', Qt::SkipEmptyParts);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const int font_size = input.in_range(1, 80);
    const bool bold = input.byte() & 1;
    const int max_width = input.in_range(-10, 1400);
    const int x = input.in_range(-300, 500);
    const int y = input.in_range(-300, 500);
    const QByteArray bytes = input.rest();
    const QString text = QString::fromUtf8(bytes);

    const Font font = get_font(font_size, bold);
    const TextBox box = text_box(text, font);
    FUZZ_CHECK(box.left <= 0 && box.width() >= 0 && box.height() >= 0);
    if (text.isEmpty())
        FUZZ_CHECK(box.width() == 0 && box.height() == 0);

    const QStringList lines = wrap_text_to_width(text, font, max_width);
    FUZZ_CHECK(lines.join(u' ') == words_of(text).join(u' '));
    for (const QString &line : lines) {
        FUZZ_CHECK(!line.isEmpty());
        // A line wider than the limit holds one word only.
        if (text_box(line, font).width() > max_width)
            FUZZ_CHECK(words_of(line).size() == 1);
    }

    const QString shortened = truncate_text_to_width(text, font, max_width);
    if (shortened != text) {
        FUZZ_CHECK(shortened.endsWith(QLatin1String("...")));
        const QString kept = shortened.chopped(3);
        FUZZ_CHECK(text.startsWith(kept) && kept.size() < text.size() + 1);
        FUZZ_CHECK(kept.isEmpty() || text_box(shortened, font).right <= max_width);
    }

    const Font fitted = fit_text_to_width(text, std::abs(max_width), 44, 18, bold);
    FUZZ_CHECK(fitted.size() >= 1);

    Canvas page(160, 120, Rgb { 255, 255, 255 });
    draw_text(page, text, font, Rgb { 10, 20, 30 }, x, y);
    draw_centered_text(page, text, fitted, Rgb { 200, 0, 0 }, x, y, x + max_width, y + 40);
    draw_right_text(page, shortened, font, Rgb { 0, 0, 200 }, x, y);
    for (int py = 0; py < page.height(); py += 17) {
        for (int px = 0; px < page.width(); px += 13)
            FUZZ_CHECK(page.alpha(px, py) == 255);
    }
    return 0;
}

extern "C" void ledgerine_fuzz_setup()
{
    // The machine's fonts decide nothing: the Liberation fonts when they are installed, else the
    // built-in one, every run alike.
    set_font_search_folders({ QStringLiteral("/usr/share/fonts/truetype/liberation2"),
        QStringLiteral("/usr/share/fonts/truetype/liberation") });
}
