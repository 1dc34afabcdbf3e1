// The text box model and the five text operations, measured with Liberation Sans standing in
// for arial.ttf / arialbd.ttf in the working folder, with no font folders searched, so that
// the machine's own fonts never change a result.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include "render/text.h"
#include "support_fonts.h"

namespace {

constexpr Rgb white { 255, 255, 255 };
constexpr Rgb ink { 14, 28, 92 };

// The smallest rectangle (inclusive) of pixels that differ from white; null when none do.
QRect ink_rect(const Canvas &page)
{
    QRect rect;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixel(x, y) != white)
                rect |= QRect(x, y, 1, 1);
        }
    }
    return rect;
}

Canvas drawn(const QString &text, const Font &font, int x, int y, QSize size = { 400, 160 })
{
    Canvas page(size.width(), size.height(), white);
    draw_text(page, text, font, ink, x, y);
    return page;
}

int floor_div2(int value)
{
    return static_cast<int>(std::floor(value / 2.0));
}

} // namespace

class TestText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void empty_text_has_no_size();
    void pen_path_counts_without_ink();
    void box_holds_the_ink_at_the_anchor_data();
    void box_holds_the_ink_at_the_anchor();
    void glyphs_sit_at_whole_pixels_without_kerning();
    void coverage_is_blended_in_the_text_colour();
    void line_breaks_stack_lines();

    void centred_text_data();
    void centred_text();
    void right_aligned_text();

    void fit_to_width_data();
    void fit_to_width();
    void fit_to_width_weight();

    void wrap_data();
    void wrap();

    void truncate_data();
    void truncate();
    void truncate_keeps_the_longest_prefix_that_fits();

private:
    QTemporaryDir m_folder;
    QString m_previous_folder;
};

void TestText::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QVERIFY(
        QFile::copy(system_liberation_sans(false), m_folder.filePath(QStringLiteral("arial.ttf"))));
    QVERIFY(QFile::copy(
        system_liberation_sans(true), m_folder.filePath(QStringLiteral("arialbd.ttf"))));
    m_previous_folder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_folder.path()));
    set_font_search_folders({});
    QCOMPARE(QFileInfo(get_font(20).file_path()).fileName(), QStringLiteral("arial.ttf"));
}

void TestText::cleanupTestCase()
{
    QDir::setCurrent(m_previous_folder);
    restore_system_font_folders();
}

void TestText::empty_text_has_no_size()
{
    const Font font = get_font(20);
    const TextBox box = text_box(QString(), font);
    QCOMPARE(box.width(), 0);
    QCOMPARE(box.height(), 0);
    Canvas page(50, 50, white);
    draw_text(page, QString(), font, ink, 10, 10);
    draw_centered_text(page, QString(), font, ink, 0, 0, 50, 50);
    QVERIFY(ink_rect(page).isNull());
}

void TestText::pen_path_counts_without_ink()
{
    // A space has no ink, yet its advance is part of the box: the box runs along the baseline.
    const Font font = get_font(20);
    const TextBox space = text_box(QStringLiteral(" "), font);
    QCOMPARE(space.left, 0);
    QCOMPARE(space.width(), font.glyph(U' ').advance);
    QVERIFY(space.width() > 0);
    QCOMPARE(space.top, font.ascender());
    QCOMPARE(space.bottom, font.ascender());
    // Trailing spaces widen a text; its ink does not change.
    QCOMPARE(text_box(QStringLiteral("ab  "), font).right,
        text_box(QStringLiteral("ab"), font).right + 2 * font.glyph(U' ').advance);
}

void TestText::box_holds_the_ink_at_the_anchor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("flat_top"); // the highest ink is a flat, hinted edge
    QTest::addColumn<bool>("flat_bottom"); // the lowest ink is a flat edge below the baseline
    QTest::newRow("H 20") << QStringLiteral("H") << 20 << false << true << false;
    QTest::newRow("Hello 44 bold") << QStringLiteral("Hello") << 44 << true << true << false;
    QTest::newRow("descender p 22") << QStringLiteral("pHp") << 22 << false << true << true;
    QTest::newRow("hook left of the pen")
        << QStringLiteral("jump") << 28 << false << false << false;
    QTest::newRow("digits 19") << QStringLiteral("1,234,567") << 19 << false << true << false;
    QTest::newRow("caption 18 bold")
        << QStringLiteral("INVOICE DATE") << 18 << true << true << false;
}

void TestText::box_holds_the_ink_at_the_anchor()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(bool, bold);
    QFETCH(bool, flat_top);
    QFETCH(bool, flat_bottom);
    const Font font = get_font(size, bold);
    const TextBox box = text_box(text, font);
    QVERIFY(box.left <= 0);
    QVERIFY(box.top <= font.ascender());
    QVERIFY(box.bottom >= font.ascender());
    int advances = 0;
    for (const char32_t c : text.toStdU32String())
        advances += font.glyph(c).advance;
    QVERIFY(box.right >= advances);

    // Drawn at (x, y) the ink lies inside the box moved there: the anchor is the left end of
    // the ascender line, so the box's top is the highest ink's distance below y.
    const int x = 30, y = 40;
    const QRect ink_box = ink_rect(drawn(text, font, x, y));
    QVERIFY(!ink_box.isNull());
    const QRect text_rect(
        QPoint(x + box.left, y + box.top), QPoint(x + box.right - 1, y + box.bottom - 1));
    QVERIFY2(text_rect.contains(ink_box),
        qPrintable(QStringLiteral("ink (%1,%2)-(%3,%4) outside box (%5,%6)-(%7,%8)")
                       .arg(ink_box.left())
                       .arg(ink_box.top())
                       .arg(ink_box.right())
                       .arg(ink_box.bottom())
                       .arg(text_rect.left())
                       .arg(text_rect.top())
                       .arg(text_rect.right())
                       .arg(text_rect.bottom())));
    if (flat_top)
        QCOMPARE(ink_box.top(), y + box.top);
    if (flat_bottom)
        QCOMPARE(ink_box.bottom(), y + box.bottom - 1);
}

void TestText::glyphs_sit_at_whole_pixels_without_kerning()
{
    const Font font = get_font(30);
    // No kerning: "AV" is A's advance followed by V, although the font kerns that pair.
    QCOMPARE(text_box(QStringLiteral("AV"), font).right,
        font.glyph(U'A').advance + text_box(QStringLiteral("V"), font).right);
    QCOMPARE(text_box(QStringLiteral("To"), font).right,
        font.glyph(U'T').advance + text_box(QStringLiteral("o"), font).right);

    // Whole-pixel pen positions: the second "i" is the first one's pixels, moved by its advance.
    const Canvas one = drawn(QStringLiteral("i"), font, 20, 20);
    const Canvas two = drawn(QStringLiteral("ii"), font, 20, 20);
    const int advance = font.glyph(U'i').advance;
    const QRect ink_box = ink_rect(one);
    QVERIFY(ink_box.right() < 20 + advance); // the glyphs do not overlap, so the pixels must match
    for (int y = ink_box.top(); y <= ink_box.bottom(); ++y) {
        for (int x = ink_box.left(); x <= ink_box.right(); ++x) {
            QCOMPARE(two.pixel(x, y), one.pixel(x, y));
            QCOMPARE(two.pixel(x + advance, y), one.pixel(x, y));
        }
    }
}

void TestText::coverage_is_blended_in_the_text_colour()
{
    const Rgb colour { 188, 132, 42 };
    Canvas page(300, 100, white);
    draw_text(page, QStringLiteral("Coverage"), get_font(40, true), colour, 10, 10);
    bool solid = false, partial = false;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const Rgb p = page.pixel(x, y);
            if (p == white)
                continue;
            solid |= p == colour;
            // Every pixel is white and the colour mixed at one weight: all three channels
            // agree on that weight.
            const double weight = (255.0 - p.b) / (255.0 - colour.b);
            QVERIFY(weight > 0 && weight <= 1.0001);
            partial |= weight < 0.9;
            QVERIFY(std::abs(p.r - (255 - weight * (255 - colour.r))) <= 1.5);
            QVERIFY(std::abs(p.g - (255 - weight * (255 - colour.g))) <= 1.5);
        }
    }
    QVERIFY(solid); // inside the strokes the colour itself
    QVERIFY(partial); // anti-aliased edges
}

void TestText::line_breaks_stack_lines()
{
    const Font font = get_font(22);
    const TextBox line = text_box(QStringLiteral("TEN THOUSAND"), font);
    const TextBox two = text_box(QStringLiteral("TEN THOUSAND\nNAIRA"), font);
    const int spacing = text_box(QStringLiteral("A"), font).bottom + 4; // the ascender plus 4
    QCOMPARE(spacing, font.ascender() + 4);
    QCOMPARE(two.top, line.top);
    QCOMPARE(two.bottom, text_box(QStringLiteral("NAIRA"), font).bottom + spacing);
    QCOMPARE(two.width(), line.width()); // measured by the widest line

    // The second line is the single-line drawing moved down by the spacing.
    const Canvas stacked = drawn(QStringLiteral("TEN\nNAIRA"), font, 10, 10);
    const Canvas second = drawn(QStringLiteral("NAIRA"), font, 10, 10 + spacing);
    const Canvas first = drawn(QStringLiteral("TEN"), font, 10, 10);
    for (int y = 0; y < stacked.height(); ++y) {
        for (int x = 0; x < stacked.width(); ++x) {
            const Rgb expected = y < 10 + spacing ? first.pixel(x, y) : second.pixel(x, y);
            QCOMPARE(stacked.pixel(x, y), expected);
        }
    }
}

void TestText::centred_text_data()
{
    QTest::addColumn<int>("extra_width"); // box width minus text width
    QTest::addColumn<int>("extra_height"); // box height minus text height
    QTest::addColumn<int>("x_offset"); // where the text starts, from box_x1
    QTest::addColumn<int>("y_offset");
    QTest::newRow("even room") << 40 << 20 << 20 << 10;
    QTest::newRow("odd room rounds down") << 41 << 21 << 20 << 10;
    QTest::newRow("21 too wide overhangs 11 on the left") << -21 << 0 << -11 << 0;
    QTest::newRow("20 too wide overhangs 10") << -20 << 0 << -10 << 0;
    QTest::newRow("too tall overhangs upwards") << 0 << -5 << 0 << -3;
}

void TestText::centred_text()
{
    QFETCH(int, extra_width);
    QFETCH(int, extra_height);
    QFETCH(int, x_offset);
    QFETCH(int, y_offset);
    QCOMPARE(floor_div2(extra_width), x_offset);
    QCOMPARE(floor_div2(extra_height), y_offset);
    const QString text = QStringLiteral("DESCRIPTION OF GOODS");
    const Font font = get_font(24, true);
    const TextBox box = text_box(text, font);
    const int x1 = 100, y1 = 50;
    Canvas centred(500, 160, white);
    draw_centered_text(centred, text, font, ink, x1, y1, x1 + box.width() + extra_width,
        y1 + box.height() + extra_height);
    // The anchor, not the ink, is placed: the ink sits lower than the box's middle by box.top.
    QCOMPARE(
        centred.image(), drawn(text, font, x1 + x_offset, y1 + y_offset, { 500, 160 }).image());
}

void TestText::right_aligned_text()
{
    const QString figure = QStringLiteral("1,234");
    const Font font = get_font(19);
    Canvas page(400, 80, white);
    draw_right_text(page, figure, font, ink, 1236 - 900, 20);
    const TextBox box = text_box(figure, font);
    QCOMPARE(page.image(), drawn(figure, font, 336 - box.width(), 20, { 400, 80 }).image());
    QVERIFY(ink_rect(page).right() < 336);
}

void TestText::fit_to_width_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max_width"); // below 0: the width at size -max_width, plus...
    QTest::addColumn<int>("slack"); // ...this many pixels
    QTest::addColumn<int>("start_size");
    QTest::addColumn<int>("min_size");
    QTest::addColumn<int>("expected_size");
    const QString name = QStringLiteral("Lagos Business Centre");
    QTest::newRow("fits at the start") << name << 2000 << 0 << 54 << 28 << 54;
    QTest::newRow("a width equal to the maximum fits") << name << -40 << 0 << 44 << 18 << 40;
    QTest::newRow("one pixel short steps on by 2") << name << -40 << -1 << 44 << 18 << 38;
    QTest::newRow("odd start keeps its parity") << name << -35 << 0 << 45 << 18 << 35;
    QTest::newRow("too wide at 16 gets 15, never measured") << name << 10 << 0 << 22 << 15 << 15;
    QTest::newRow("too wide at the minimum") << name << 10 << 0 << 54 << 28 << 28;
    QTest::newRow("start below minimum") << name << 2000 << 0 << 16 << 18 << 18;
    QTest::newRow("empty text fits at the start") << QString() << 0 << 0 << 34 << 20 << 34;
    QTest::newRow("amount in words by its widest line")
        << QStringLiteral("One Thousand\nNaira Only") << -20 << 0 << 22 << 15 << 20;
}

void TestText::fit_to_width()
{
    QFETCH(QString, text);
    QFETCH(int, max_width);
    QFETCH(int, slack);
    QFETCH(int, start_size);
    QFETCH(int, min_size);
    QFETCH(int, expected_size);
    if (max_width < 0)
        max_width = text_box(text, get_font(-max_width, true)).width() + slack;
    const Font font = fit_text_to_width(text, max_width, start_size, min_size, true);
    QCOMPARE(font.size(), expected_size);
    QVERIFY(font.bold());
}

void TestText::fit_to_width_weight()
{
    const Font bold = fit_text_to_width(QStringLiteral("Ledgerine"), 900);
    QCOMPARE(bold.size(), 44); // the defaults: 44 down to 18, bold
    QCOMPARE(QFileInfo(bold.file_path()).fileName(), QStringLiteral("arialbd.ttf"));
    const Font regular = fit_text_to_width(QStringLiteral("Ledgerine"), 900, 24, 16, false);
    QCOMPARE(regular.size(), 24);
    QCOMPARE(QFileInfo(regular.file_path()).fileName(), QStringLiteral("arial.ttf"));
}

void TestText::wrap_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("measure"); // the text whose width, plus slack, is max_width
    QTest::addColumn<int>("slack");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QString() << QStringLiteral("x") << 0 << QStringList();
    QTest::newRow("white space only")
        << QStringLiteral(" \t \n ") << QStringLiteral("x") << 0 << QStringList();
    QTest::newRow("runs of white space make one space")
        << QStringLiteral("  one \t two\nthree  ") << QStringLiteral("one two three") << 0
        << QStringList { QStringLiteral("one two three") };
    QTest::newRow("a width equal to the maximum fits")
        << QStringLiteral("one two three") << QStringLiteral("one two") << 0
        << QStringList { QStringLiteral("one two"), QStringLiteral("three") };
    QTest::newRow("one pixel less breaks")
        << QStringLiteral("one two three") << QStringLiteral("one two") << -1
        << QStringList { QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three") };
    QTest::newRow("a word wider than the line stays whole")
        << QStringLiteral("a verylongword b") << QStringLiteral("verylongword") << -1
        << QStringList { QStringLiteral("a"), QStringLiteral("verylongword"), QStringLiteral("b") };
    QTest::newRow("a lone wide word is one line")
        << QStringLiteral("verylongword") << QStringLiteral("very") << 0
        << QStringList { QStringLiteral("verylongword") };
}

void TestText::wrap()
{
    QFETCH(QString, text);
    QFETCH(QString, measure);
    QFETCH(int, slack);
    QFETCH(QStringList, lines);
    const Font font = get_font(20);
    const int max_width = text_box(measure, font).width() + slack;
    QCOMPARE(wrap_text_to_width(text, font, max_width), lines);
}

void TestText::truncate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("measure"); // the text whose right edge, plus slack, is max_width
    QTest::addColumn<int>("slack");
    QTest::addColumn<QString>("result");
    QTest::newRow("empty") << QString() << QString() << 0 << QString();
    QTest::newRow("fits unchanged")
        << QStringLiteral("12") << QStringLiteral("12") << 5 << QStringLiteral("12");
    QTest::newRow("right edge equal to the maximum fits")
        << QStringLiteral("1500") << QStringLiteral("1500") << 0 << QStringLiteral("1500");
    QTest::newRow("white space at the cut is kept")
        << QStringLiteral("Bread and butter") << QStringLiteral("Bread ...") << 0
        << QStringLiteral("Bread ...");
    QTest::newRow("one pixel less drops the space")
        << QStringLiteral("Bread and butter") << QStringLiteral("Bread ...") << -1
        << QStringLiteral("Bread...");
    QTest::newRow("a single character that does not fit")
        << QStringLiteral("W") << QStringLiteral("W") << -1 << QStringLiteral("...");
    QTest::newRow("dots alone even when they do not fit")
        << QStringLiteral("12345") << QString() << 0 << QStringLiteral("...");
    QTest::newRow("lines measured together")
        << QStringLiteral("ab\nlong second line") << QStringLiteral("ab\nlong...") << 0
        << QStringLiteral("ab\nlong...");
    // "jjj" starts with ink left of the pen: its width is one more than its right edge, and
    // only the right edge is compared.
    QTest::newRow("right edge, not width")
        << QStringLiteral("jjj") << QStringLiteral("jjj") << 0 << QStringLiteral("jjj");
}

void TestText::truncate()
{
    QFETCH(QString, text);
    QFETCH(QString, measure);
    QFETCH(int, slack);
    QFETCH(QString, result);
    const Font font = get_font(22);
    const int max_width = text_box(measure, font).right + slack;
    if (text == QStringLiteral("jjj"))
        QVERIFY(text_box(text, font).width() > max_width);
    QCOMPARE(truncate_text_to_width(text, font, max_width), result);
}

void TestText::truncate_keeps_the_longest_prefix_that_fits()
{
    // At every width the result is the longest prefix, in whole code points, whose text with
    // "..." has its right edge within the width: one more code point would not fit.
    // U+1F600 takes two UTF-16 units; a cut must never split them.
    const Font font = get_font(22);
    const std::u32string code_points = U"Bread \U0001F600\U0001F600 and jam";
    const QString text = QString::fromStdU32String(code_points);
    const auto right = [&](const QString &candidate) { return text_box(candidate, font).right; };
    for (int max_width = 0; max_width <= right(text) + 1; ++max_width) {
        const QString shortened = truncate_text_to_width(text, font, max_width);
        QVERIFY(shortened.isValidUtf16());
        if (right(text) <= max_width) {
            QCOMPARE(shortened, text);
            continue;
        }
        QVERIFY(shortened.endsWith(QStringLiteral("...")));
        const std::u32string kept = shortened.chopped(3).toStdU32String();
        QCOMPARE(code_points.substr(0, kept.size()), kept);
        if (!kept.empty())
            QVERIFY(right(shortened) <= max_width);
        const QString longer = QString::fromStdU32String(code_points.substr(0, kept.size() + 1))
            + QStringLiteral("...");
        QVERIFY(right(longer) > max_width);
    }
}

QTEST_APPLESS_MAIN(TestText)
#include "test_text.moc"
