// The canvas rules the page layout relies on: inclusive corners, outlines inside, line bands,
// rounded corners, drawing order and the alpha mix, checked a few exact pixels per rule.

#include <QTest>

#include <random>
#include <vector>

#include "render/canvas.h"
#include "render/canvas_rows.h"

Q_DECLARE_METATYPE(Rgb)

namespace {

constexpr Rgb white { 255, 255, 255 };
constexpr Rgb ink { 14, 28, 92 };
constexpr Rgb fill { 236, 243, 252 };

// The expected mix of one channel: page x (1 - a/255) + source x a/255, to the nearest integer.
int mixed(int page, int source, int alpha)
{
    // For page 255, source 14 and alpha 128 this is (255 x 127 + 14 x 128) / 255 = 134.03, so 134.
    // As 255 is odd, the quotient cannot end in exactly one half, and no rule for ties is needed.
    return static_cast<int>(std::lround((page * (255.0 - alpha) + source * alpha) / 255.0));
}

QImage one_pixel(int r, int g, int b, int a)
{
    // This format keeps the bytes in the order red, green, blue, alpha on every machine and does
    // not premultiply the colours, so the four values can be written directly.
    QImage image(1, 1, QImage::Format_RGBA8888);
    uchar *p = image.scanLine(0);
    p[0] = uchar(r), p[1] = uchar(g), p[2] = uchar(b), p[3] = uchar(a);
    return image;
}

} // namespace

class TestCanvas : public QObject {
    Q_OBJECT

private slots:
    void floor_half_rounds_toward_negative_infinity_data();
    void floor_half_rounds_toward_negative_infinity();
    void new_canvas_is_opaque_background();
    void rectangle_covers_both_corners();
    void outline_lies_inside_data();
    void outline_lies_inside();
    void outline_and_fill_of_one_colour_is_a_fill();
    void line_bands_data();
    void line_bands();
    void later_shapes_cover_earlier_ones();
    void rounded_rectangle_corners();
    void paste_mixes_by_alpha_data();
    void paste_mixes_by_alpha();
    void paste_is_clipped_to_the_canvas();
    void text_coverage_uses_the_same_mix();
    void rgb_copy_drops_alpha_only();
    void row_kernels_mix_every_byte_exactly_data();
    void row_kernels_mix_every_byte_exactly();
};

void TestCanvas::floor_half_rounds_toward_negative_infinity_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("half");
    // Integer division in C++ cuts towards zero and would give -10 here, and 0 for the value -1
    // below. Rounding down gives -11 and -1, while positive values come out the same either way.
    QTest::newRow("-21") << -21 << -11;
    QTest::newRow("-20") << -20 << -10;
    QTest::newRow("-1") << -1 << -1;
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 0;
    QTest::newRow("21") << 21 << 10;
}

void TestCanvas::floor_half_rounds_toward_negative_infinity()
{
    QFETCH(int, value);
    QFETCH(int, half);
    QCOMPARE(floor_half(value), half);
}

void TestCanvas::new_canvas_is_opaque_background()
{
    const Canvas page(1400, 1980, white);
    QCOMPARE(page.width(), 1400);
    QCOMPARE(page.height(), 1980);
    QCOMPARE(page.image().format(), QImage::Format_RGBA8888);
    // The two opposite corners and the middle stand for the whole page, and the last valid pixel
    // is one less than the size in each direction.
    for (const QPoint p : { QPoint(0, 0), QPoint(1399, 1979), QPoint(700, 990) }) {
        QCOMPARE(page.pixel(p.x(), p.y()), white);
        QCOMPARE(page.alpha(p.x(), p.y()), 255);
    }
}

void TestCanvas::rectangle_covers_both_corners()
{
    // The top bar: 0,0 to 1400,28 covers rows 0 to 28, 29 rows; x 1400 lies off the page.
    Canvas page(1400, 100, white);
    page.fill_rect(0, 0, 1400, 28, ink);
    QCOMPARE(page.pixel(0, 0), ink);
    QCOMPARE(page.pixel(1399, 28), ink);
    QCOMPARE(page.pixel(0, 29), white);

    Canvas small(40, 40, white);
    // Covers x 10 to 12 and y 20 to 22, a block of 3 by 3 pixels. The checks take two opposite
    // corners and then points one step outside on each of the four sides.
    small.fill_rect(10, 20, 12, 22, ink);
    QCOMPARE(small.pixel(10, 20), ink);
    QCOMPARE(small.pixel(12, 22), ink);
    QCOMPARE(small.pixel(9, 20), white);
    QCOMPARE(small.pixel(13, 22), white);
    QCOMPARE(small.pixel(12, 23), white);
    QCOMPARE(small.pixel(10, 19), white);

    small.fill_rect(30, 30, 29, 35, ink); // x1 < x0: nothing
    QCOMPARE(small.pixel(30, 30), white);
}

void TestCanvas::outline_lies_inside_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("covered");
    // Rectangle 10,10 to 40,30.
    for (const int w : { 1, 2, 3 }) {
        // The return type is spelled out because a plain lambda would return a copy of the
        // QTestData, while the columns have to be streamed into the row that Qt Test keeps. The
        // width in the name keeps the rows of the three widths apart.
        const auto row = [w](const char *name) -> QTestData & {
            return QTest::newRow(
                qPrintable(QStringLiteral("w%1 %2").arg(w).arg(QLatin1String(name))));
        };
        row("top-left corner") << w << QPoint(10, 10) << true;
        row("bottom-right corner") << w << QPoint(40, 30) << true;
        // With width 3 the top band is rows 10 to 12 and row 13 is the first one inside; the
        // bottom band is rows 28 to 30 and row 27 is the last one inside. The columns follow the
        // same pattern from 10 and 40.
        row("last top row") << w << QPoint(25, 10 + w - 1) << true;
        row("first inner row") << w << QPoint(25, 10 + w) << false;
        row("first bottom row") << w << QPoint(25, 30 - w + 1) << true;
        row("last inner row") << w << QPoint(25, 30 - w) << false;
        row("last left column") << w << QPoint(10 + w - 1, 20) << true;
        row("first inner column") << w << QPoint(10 + w, 20) << false;
        row("first right column") << w << QPoint(40 - w + 1, 20) << true;
        row("outside right") << w << QPoint(41, 20) << false;
        row("outside above") << w << QPoint(25, 9) << false;
    }
}

void TestCanvas::outline_lies_inside()
{
    QFETCH(int, width);
    QFETCH(QPoint, point);
    QFETCH(bool, covered);
    Canvas page(60, 50, white);
    page.outline_rect(10, 10, 40, 30, ink, width);
    QCOMPARE(page.pixel(point.x(), point.y()), covered ? ink : white);
}

void TestCanvas::outline_and_fill_of_one_colour_is_a_fill()
{
    Canvas outlined(30, 30, white);
    outlined.fill_rect(5, 5, 20, 25, ink);
    outlined.outline_rect(5, 5, 20, 25, ink, 3);
    Canvas filled(30, 30, white);
    filled.fill_rect(5, 5, 20, 25, ink);
    // Whole images are compared, so an outline that strayed one pixel outside the fill, or changed
    // an alpha value, would fail here too.
    QCOMPARE(outlined.image(), filled.image());

    // An outline wider than half the rectangle fills it.
    Canvas thick(30, 30, white);
    // The rectangle is 5 pixels wide and high. Bands of 3 from each side cover 5 to 7 and 7 to 9,
    // so they meet at the centre pixel 7,7.
    thick.outline_rect(5, 5, 9, 9, ink, 3);
    QCOMPARE(thick.pixel(7, 7), ink);
}

void TestCanvas::line_bands_data()
{
    QTest::addColumn<QLine>("line");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<QPoint>>("covered");
    QTest::addColumn<QList<QPoint>>("untouched");

    const QLine horizontal(10, 50, 20, 50);
    // The points at x 9 and x 21 must stay untouched: the width spreads a line sideways only and
    // does not lengthen it at its ends.
    QTest::newRow("horizontal w3: own row and one each side")
        << horizontal << 3
        << QList<QPoint> { { 10, 49 }, { 10, 50 }, { 10, 51 }, { 20, 49 }, { 20, 51 } }
        << QList<QPoint> { { 10, 48 }, { 10, 52 }, { 9, 50 }, { 21, 50 } };
    // An even width cannot be centred on the line, so the extra row goes to the higher coordinate:
    // y 50 and 51, not 49 and 50.
    QTest::newRow("horizontal w2: own row and the row below")
        << horizontal << 2 << QList<QPoint> { { 10, 50 }, { 10, 51 }, { 20, 50 }, { 20, 51 } }
        << QList<QPoint> { { 10, 49 }, { 10, 52 }, { 9, 50 }, { 21, 51 } };
    QTest::newRow("horizontal w1") << horizontal << 1 << QList<QPoint> { { 10, 50 }, { 20, 50 } }
                                   << QList<QPoint> { { 10, 49 }, { 10, 51 } };
    // The direction must not matter. The extra row still lies below the line when the end points
    // are swapped, and both ends are still covered.
    QTest::newRow("horizontal given right to left")
        << QLine(20, 50, 10, 50) << 2 << QList<QPoint> { { 10, 50 }, { 20, 51 } }
        << QList<QPoint> { { 10, 49 }, { 21, 50 } };

    const QLine vertical(40, 10, 40, 30);
    QTest::newRow("vertical w3: own column and one each side")
        << vertical << 3 << QList<QPoint> { { 39, 10 }, { 40, 20 }, { 41, 30 } }
        << QList<QPoint> { { 38, 20 }, { 42, 20 }, { 40, 9 }, { 40, 31 } };
    QTest::newRow("vertical w2: own column and the one to the right")
        << vertical << 2 << QList<QPoint> { { 40, 10 }, { 41, 10 }, { 40, 30 }, { 41, 30 } }
        << QList<QPoint> { { 39, 20 }, { 42, 20 }, { 40, 9 }, { 41, 31 } };

    // The point 15,10 is the exact middle between 5,5 and 25,15, so it lies on the line however
    // the steps are rounded. The untouched points are the other two corners of the box around the
    // line.
    QTest::newRow("slanted w1 keeps its end points")
        << QLine(5, 5, 25, 15) << 1 << QList<QPoint> { { 5, 5 }, { 25, 15 }, { 15, 10 } }
        << QList<QPoint> { { 5, 15 }, { 25, 5 } };
}

void TestCanvas::line_bands()
{
    QFETCH(QLine, line);
    QFETCH(int, width);
    QFETCH(QList<QPoint>, covered);
    QFETCH(QList<QPoint>, untouched);
    Canvas page(60, 60, white);
    page.draw_line(line.x1(), line.y1(), line.x2(), line.y2(), ink, width);
    // One data row holds several points, so the message names the point that failed; the row's
    // name alone would not tell which.
    for (const QPoint p : covered)
        QVERIFY2(page.pixel(p.x(), p.y()) == ink,
            qPrintable(QStringLiteral("(%1, %2) not covered").arg(p.x()).arg(p.y())));
    for (const QPoint p : untouched)
        QVERIFY2(page.pixel(p.x(), p.y()) == white,
            qPrintable(QStringLiteral("(%1, %2) covered").arg(p.x()).arg(p.y())));
}

void TestCanvas::later_shapes_cover_earlier_ones()
{
    // The grid: a row line, then the light fill of the quantity column over it.
    Canvas page(200, 100, white);
    // With width 2 the line covers rows 40 and 41, and the fill's inclusive lower edge reaches row
    // 40 only. A change in either rule, or in the order of the two calls, changes the pixels
    // checked below.
    page.draw_line(10, 40, 190, 40, ink, 2);
    page.fill_rect(10, 20, 60, 40, fill);
    QCOMPARE(page.pixel(30, 40), fill); // the fill's last row hides the line's own row
    QCOMPARE(page.pixel(30, 41), ink); // the row below stays: the fill ends at y 40
    QCOMPARE(page.pixel(100, 40), ink); // outside the fill the line is intact
}

void TestCanvas::rounded_rectangle_corners()
{
    // The banner: 250,y to 1150,y+48 with radius 10.
    Canvas page(1400, 100, white);
    // The centre of the top left corner's arc is at 260,30, ten pixels in from both edges, so the
    // straight edges begin at 260,20 and 250,30.
    page.fill_rounded_rect(250, 20, 1150, 68, 10, ink);
    QCOMPARE(page.pixel(250, 20), white); // the corner itself is cut
    QCOMPARE(page.pixel(1150, 68), white);
    QCOMPARE(page.pixel(260, 20), ink); // the top edge is reached above the corner's centre
    QCOMPARE(page.pixel(250, 30), ink); // and the left edge beside it
    QCOMPARE(page.pixel(700, 20), ink);
    QCOMPARE(page.pixel(700, 68), ink);
    QCOMPARE(page.pixel(249, 44), white);
    QCOMPARE(page.pixel(1151, 44), white);
    QCOMPARE(page.pixel(700, 69), white);
    // The four corners are mirror images of each other.
    for (int dy = 0; dy <= 10; ++dy) {
        // The offsets 0 to 10 run from the corner pixel to the arc's centre, and every pixel of
        // that square is compared with its three mirror images. For dx 3 and dy 2 these are 253,22
        // against 1147,22, then 253,66 and 1147,66.
        for (int dx = 0; dx <= 10; ++dx) {
            const Rgb top_left = page.pixel(250 + dx, 20 + dy);
            QCOMPARE(page.pixel(1150 - dx, 20 + dy), top_left);
            QCOMPARE(page.pixel(250 + dx, 68 - dy), top_left);
            QCOMPARE(page.pixel(1150 - dx, 68 - dy), top_left);
        }
    }
}

void TestCanvas::paste_mixes_by_alpha_data()
{
    QTest::addColumn<int>("alpha");
    QTest::newRow("transparent leaves the page") << 0;
    QTest::newRow("watermark 16") << 16;
    QTest::newRow("half") << 128;
    QTest::newRow("almost opaque") << 254;
    QTest::newRow("opaque replaces") << 255;
}

void TestCanvas::paste_mixes_by_alpha()
{
    QFETCH(int, alpha);
    // The channels differ from each other, and the pasted pixel lowers one and raises the other
    // two, so swapped channels or a mix in the wrong direction would show. With alpha 16 the
    // page's 200, 100, 50 becomes 187, 110, 53.
    const Rgb page_colour { 200, 100, 50 };
    Canvas page(4, 4, page_colour);
    page.paste(one_pixel(0, 255, 101, alpha), 1, 2);
    const Rgb expected { mixed(200, 0, alpha), mixed(100, 255, alpha), mixed(50, 101, alpha) };
    QCOMPARE(page.pixel(1, 2), expected);
    QCOMPARE(page.alpha(1, 2), 255); // an opaque page stays opaque
    QCOMPARE(page.pixel(0, 2), page_colour);
}

void TestCanvas::paste_is_clipped_to_the_canvas()
{
    QImage logo(10, 10, QImage::Format_ARGB32); // any format is read as RGBA
    logo.fill(QColor(0, 0, 255));
    Canvas page(20, 20, white);
    // Half of the logo's columns and half of its rows fall off the page. Its columns 5 to 9 land
    // on x 0 to 4 and its rows 0 to 4 on y 15 to 19, so 0,15 and 4,19 are the outermost pixels it
    // may touch.
    page.paste(logo, -5, 15);
    QCOMPARE(page.pixel(0, 15), (Rgb { 0, 0, 255 }));
    QCOMPARE(page.pixel(4, 19), (Rgb { 0, 0, 255 }));
    QCOMPARE(page.pixel(5, 15), white);
    QCOMPARE(page.pixel(0, 14), white);
    page.paste(logo, 100, 100); // entirely outside: nothing, and no fault
    page.paste(QImage(), 0, 0);
}

void TestCanvas::text_coverage_uses_the_same_mix()
{
    Canvas page(4, 1, white);
    const std::uint8_t mask[3] = { 0, 128, 255 };
    // The three coverage values land on x 1 to 3. Coverage 0 leaves white, 255 gives the ink
    // itself, and 128 gives 134, 141, 173; x 0 lies before the mask and must stay as it was.
    page.blend_mask(1, 0, mask, 3, 1, 3, ink);
    QCOMPARE(page.pixel(1, 0), white);
    QCOMPARE(
        page.pixel(2, 0), (Rgb { mixed(255, 14, 128), mixed(255, 28, 128), mixed(255, 92, 128) }));
    QCOMPARE(page.pixel(3, 0), ink);
    QCOMPARE(page.pixel(0, 0), white);
}

void TestCanvas::rgb_copy_drops_alpha_only()
{
    Canvas page(3, 2, Rgb { 1, 2, 3 });
    page.fill_rect(1, 1, 1, 1, Rgb { 250, 128, 7 });
    const QImage rgb = page.to_rgb();
    QCOMPARE(rgb.format(), QImage::Format_RGB888);
    QCOMPARE(rgb.size(), QSize(3, 2));
    // A pixel takes three bytes in this format, so the one at x 1 begins at byte 3. The row is
    // fetched with constScanLine because QImage pads each row to a multiple of four bytes, here
    // from 9 to 12.
    const uchar *row = rgb.constScanLine(1);
    QCOMPARE(int(row[3]), 250);
    QCOMPARE(int(row[4]), 128);
    QCOMPARE(int(row[5]), 7);
    QCOMPARE(int(rgb.constScanLine(0)[0]), 1);
}

// The row loops under fills and mixes, vector form and plain form, against the mix computed
// here from its definition: every page byte, weight and colour, rows of every length around
// the four-pixel steps, margins of weight 0 and solid runs of 255, and pages not opaque.
void TestCanvas::row_kernels_mix_every_byte_exactly_data()
{
    QTest::addColumn<bool>("portable");
    QTest::newRow("vector form") << false;
    QTest::newRow("plain form") << true;
}

void TestCanvas::row_kernels_mix_every_byte_exactly()
{
    QFETCH(bool, portable);
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 random(7);
    const auto byte = [&] { return std::uint8_t(random() & 0xff); };
    // About a quarter of the weights are 0 and a quarter 255, with the rest spread over all bytes.
    // Evenly random bytes would seldom give neighbouring pixels the two extreme weights.
    const auto weight = [&] {
        const unsigned pick = random() % 4;
        return pick == 0 ? std::uint8_t(0) : pick == 1 ? std::uint8_t(255) : byte();
    };
    for (int round = 0; round < 400; ++round) {
        // Lengths run from 0 to 22 and repeat, so each one, the empty row included, is tried at
        // least 17 times with fresh bytes.
        const int count = round % 23;
        // Each buffer has one pixel more than the row. The spare page pixel shows a write past the
        // end, and the extra element keeps data() pointing at real storage when the count is 0.
        std::vector<std::uint8_t> page(4 * count + 4), weights(count + 1), source(4 * count + 4);
        for (std::uint8_t &b : page)
            b = byte();
        for (std::uint8_t &w : weights)
            w = weight();
        for (int x = 0; x < count; ++x) {
            for (int c = 0; c < 3; ++c)
                source[4 * x + c] = byte();
            source[4 * x + 3] = weight();
        }
        const std::uint8_t colour[4] = { byte(), byte(), byte(), 255 };

        // Each loop works on its own copy of the same page, so the three results do not depend on
        // each other and the original stays available for the expected values.
        std::vector<std::uint8_t> filled = page, coloured = page, pasted = page;
        canvas_rows::fill(filled.data(), count, colour[0], colour[1], colour[2], portable);
        canvas_rows::blend_colour(
            coloured.data(), weights.data(), count, colour[0], colour[1], colour[2], portable);
        canvas_rows::blend_pixels(pasted.data(), source.data(), count, portable);
        // The range includes the four spare bytes after the row, which must still hold what the
        // page had.
        for (int i = 0; i < 4 * count + 4; ++i) {
            const int x = i / 4, c = i % 4;
            const bool inside = x < count;
            // The fourth byte of the colour is 255, so the same expression also covers alpha: a
            // fill makes every pixel opaque, whatever it was before.
            const int expected_fill = inside ? colour[c] : page[i];
            const int expected_colour = inside ? mixed(page[i], colour[c], weights[x]) : page[i];
            // The source's alpha is only the weight. The page's own alpha is mixed towards 255,
            // not towards that weight: a page alpha of 100 under weight 128 becomes (100 x 127 +
            // 255 x 128) / 255, which rounds to 178.
            const int expected_paste
                = inside ? mixed(page[i], c == 3 ? 255 : source[i], source[4 * x + 3]) : page[i];
            QCOMPARE(int(filled[i]), expected_fill);
            QCOMPARE(int(coloured[i]), expected_colour);
            QCOMPARE(int(pasted[i]), expected_paste);
        }
    }
}

QTEST_APPLESS_MAIN(TestCanvas)
#include "test_canvas.moc"
