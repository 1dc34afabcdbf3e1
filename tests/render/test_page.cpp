// The receipt page: golden pages for forms that exercise the layout, and layout probes that
// hold whatever the font.
//
// Every page is measured in Liberation Sans, copied into the test's working folder as
// arial.ttf / arialbd.ttf, with the font folders emptied so that the machine's own fonts never
// change a result. Set LEDGERINE_UPDATE_GOLDENS=1 to write the golden pages anew (then look at
// every changed page before keeping it).

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

#include "render/font.h"
#include "render/page_header.h"
#include "render/receipt_page.h"
#include "render/text.h"
#include "support_fonts.h"
#include "support_logo_files.h"

Q_DECLARE_METATYPE(ReceiptPageData)

namespace {

// A test logo drawn pixel by pixel (no anti-aliasing to vary between Qt versions): a blue
// disc on an orange card, inside a transparent margin that the crop step removes.
QImage make_logo(int width, int height, int margin)
{
    QImage logo(width, height, QImage::Format_RGBA8888);
    logo.fill(Qt::transparent);
    const double cx = width / 2.0, cy = height / 2.0;
    const double radius = std::min(width, height) / 2.0 - margin - 8;
    for (int y = margin; y < height - margin; ++y)
        for (int x = margin; x < width - margin; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            logo.setPixelColor(x, y, d < radius ? QColor(30, 60, 200) : QColor(240, 150, 30));
        }
    return logo;
}

ReceiptPageData base_form()
{
    ReceiptPageData data;
    data.style = get_template_style(QStringLiteral("Classic Blue"));
    data.business_name = QStringLiteral("Adaeze Fabrics & Tailoring");
    data.currency_symbol = QStringLiteral("\u20a6");
    data.minor_symbol = QStringLiteral("K");
    data.document_type = QStringLiteral("INVOICE");
    data.customer_name = QStringLiteral("Ada Okafor");
    data.document_number = QStringLiteral("INV-0007");
    data.day = QStringLiteral("05");
    data.month = QStringLiteral("03");
    data.year = QStringLiteral("2025");
    return data;
}

struct Difference {
    qint64 pixels = 0;
    QRect area;
};

// Pixels whose channels differ by more than the tolerance, and the rectangle holding them.
Difference compare_pages(const QImage &actual, const QImage &expected, int tolerance)
{
    Difference diff;
    const QImage a = actual.convertToFormat(QImage::Format_RGB888);
    const QImage b = expected.convertToFormat(QImage::Format_RGB888);
    int x0 = std::numeric_limits<int>::max(), y0 = x0, x1 = -1, y1 = -1;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *pa = a.constScanLine(y);
        const uchar *pb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x)
            for (int c = 0; c < 3; ++c)
                if (std::abs(pa[3 * x + c] - pb[3 * x + c]) > tolerance) {
                    ++diff.pixels;
                    x0 = std::min(x0, x), y0 = std::min(y0, y);
                    x1 = std::max(x1, x), y1 = std::max(y1, y);
                    break;
                }
    }
    if (diff.pixels)
        diff.area = QRect(QPoint(x0, y0), QPoint(x1, y1));
    return diff;
}

bool is(const Canvas &page, int x, int y, Rgb colour)
{
    return page.pixel(x, y) == colour;
}

// First row at or below `from` in column x whose colour is `colour`; -1 when none.
int first_row(const Canvas &page, int x, int from, Rgb colour)
{
    for (int y = from; y < page.height(); ++y)
        if (is(page, x, y, colour))
            return y;
    return -1;
}

} // namespace

class TestPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void golden_pages_data();
    void golden_pages();
    void page_frame_and_grid_rules();
    void logo_height_moves_the_header();
    void unreadable_logo_is_left_out();
    void logo_cache_follows_the_file();
    void blocks_follow_each_other_data();
    void blocks_follow_each_other();

private:
    QTemporaryDir work_;
    QString old_cwd_;
    QString logo_path_;
};

void TestPage::initTestCase()
{
    QVERIFY(work_.isValid());
    old_cwd_ = QDir::currentPath();
    QVERIFY(use_page_fonts_in(work_.path()));
    logo_path_ = work_.filePath(QStringLiteral("logo.png"));
    QVERIFY(make_logo(400, 240, 20).save(logo_path_));
}

void TestPage::cleanupTestCase()
{
    QDir::setCurrent(old_cwd_);
    restore_system_font_folders();
}

void TestPage::golden_pages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ReceiptPageData>("data");

    ReceiptPageData no_logo = base_form();
    no_logo.tagline = QStringLiteral("Quality you can wear");
    no_logo.address = QStringLiteral("12 Broad Street, Lagos Island, Lagos");
    no_logo.email = QStringLiteral("hello@adaeze.ng");
    no_logo.phone = QStringLiteral("+234 803 000 1111");
    no_logo.tin = QStringLiteral("12345678-0001");
    no_logo.website = QStringLiteral("www.adaeze.ng");
    no_logo.items = { { QStringLiteral("2"), QStringLiteral("ankara fabric 6 YARDS"),
                          QStringLiteral("1,500"), QStringLiteral("3,000.00") },
        { QStringLiteral("3"), QStringLiteral("thread spools"), QStringLiteral("0.333"),
            QStringLiteral("1.00") } };
    no_logo.subtotal = 3001.0;
    no_logo.vat_amount = 225.075;
    no_logo.gross_total = 3226.075;
    no_logo.vat_percent = 7.5;
    no_logo.amount_in_words
        = QStringLiteral("Three Thousand Two Hundred Twenty-Six Naira, Seven Kobo Only");
    QTest::newRow("no logo") << QStringLiteral("no_logo") << no_logo;

    ReceiptPageData full = base_form();
    full.style = get_template_style(QStringLiteral("Premium Corporate"));
    full.logo_path = logo_path_;
    full.tagline = QStringLiteral("Tailored for you");
    full.business_header_line = QStringLiteral("Bespoke Tailoring and Fabric Supply");
    full.address = QStringLiteral("12 Broad Street, Lagos");
    full.phone = QStringLiteral("08030001111");
    full.cac_number = QStringLiteral("RC 123456");
    full.document_type = QStringLiteral("PROFORMA INVOICE");
    for (int i = 0; i < 9; ++i) {
        full.items.push_back({ QString::number(i + 1), QStringLiteral("item number %1").arg(i + 1),
            QStringLiteral("250"), QStringLiteral("%1.00").arg((i + 1) * 250) });
    }
    full.note_lines = { QStringLiteral("Goods once sold are not returnable."),
        QStringLiteral("Payment within 14 days of the invoice date, by transfer to "
                       "the account below; please quote the invoice number on every "
                       "payment so that it can be matched quickly."),
        QStringLiteral("Thank you for your custom."),
        QStringLiteral("Delivery within Lagos is free."),
        QStringLiteral("This fifth line is not shown.") };
    full.subtotal = 11250.0;
    full.vat_amount = 1125.0;
    full.gross_total = 12375.0;
    full.vat_percent = 10.0;
    full.show_payment_details = true;
    full.account_name = QStringLiteral("Adaeze Fabrics Ltd");
    full.bank_name = QStringLiteral("First Bank");
    full.amount_in_words = QStringLiteral("Twelve Thousand Three Hundred Seventy-Five Naira Only");
    QTest::newRow("logo, notes, VAT and payment box")
        << QStringLiteral("logo_notes_vat_payment") << full;

    ReceiptPageData long_texts = base_form();
    long_texts.style = get_template_style(QStringLiteral("Minimal Clean"));
    long_texts.business_name = QStringLiteral(
        "The Grand Consolidated Universal Trading and Merchandising Company of West Africa");
    long_texts.customer_name = QStringLiteral(
        "Chukwuemeka Oluwaseun Abubakar Babatunde Ikechukwu Adebayo Obinna Ngozi Olumide "
        "Chiamaka Temitope Nnamdi Folasade Emeka");
    long_texts.document_type = QStringLiteral("SALES RECEIPT");
    long_texts.items = {
        { QStringLiteral("1234567890123"),
            QStringLiteral("heavy duty industrial GRADE extension cable with surge protection and "
                           "six outlets for workshop use, including mounting brackets and screws"),
            QStringLiteral("-2.5"), QStringLiteral("-2.50") },
        { QString(),
            QStringLiteral("Supercalifragilisticexpialidociousandthensomemorecharactersandmorelette"
                           "rsstillgoingon"),
            QStringLiteral("abc"), QString() },
        { QStringLiteral("1"), QString(), QStringLiteral("1234567.89"),
            QStringLiteral("1,234,567.89") },
    };
    long_texts.subtotal = 1234565.39;
    long_texts.gross_total = 1234565.39;
    long_texts.amount_in_words = QStringLiteral(
        "One Million Two Hundred Thirty-Four Thousand Five Hundred Sixty-Five Naira,\n"
        "Thirty-Nine Kobo Only");
    QTest::newRow("long texts") << QStringLiteral("long_texts") << long_texts;

    ReceiptPageData minimal = base_form();
    minimal.business_name = QStringLiteral("Bola");
    minimal.customer_name = QStringLiteral("Tunde");
    minimal.document_type = QStringLiteral("RECEIPT");
    minimal.items = { { QString(), QStringLiteral("Consultation"), QString(), QString() } };
    QTest::newRow("minimal form") << QStringLiteral("minimal") << minimal;
}

void TestPage::golden_pages()
{
    QFETCH(QString, name);
    QFETCH(ReceiptPageData, data);
    const QImage actual = draw_page_with_logo_file(data).to_rgb();
    QCOMPARE(actual.size(), QSize(kPageWidth, kPageHeight));
    // Drawing is deterministic: the same form gives the same pixels.
    QCOMPARE(draw_page_with_logo_file(data).to_rgb(), actual);

    const QString golden
        = QStringLiteral(LEDGERINE_TEST_DATA_DIR "/page_") + name + QStringLiteral(".png");
    if (qEnvironmentVariableIntValue("LEDGERINE_UPDATE_GOLDENS") == 1) {
        QDir().mkpath(QStringLiteral(LEDGERINE_TEST_DATA_DIR));
        QVERIFY(actual.save(golden, "PNG"));
        QSKIP("golden page written");
    }
    const QImage expected(golden);
    QVERIFY2(!expected.isNull(), qPrintable(QStringLiteral("missing golden page ") + golden));
    QCOMPARE(expected.size(), actual.size());

    // Anti-aliasing may differ slightly between FreeType builds; anything more is a change.
    const Difference diff = compare_pages(actual, expected, 24);
    if (diff.pixels) {
        const QString kept
            = QDir(QCoreApplication::applicationDirPath())
                  .filePath(QStringLiteral("page_") + name + QStringLiteral(".actual.png"));
        actual.save(kept, "PNG");
        QFAIL(
            qPrintable(QStringLiteral("%1 pixels differ within (%2, %3)-(%4, %5); page kept as %6")
                           .arg(diff.pixels)
                           .arg(diff.area.left())
                           .arg(diff.area.top())
                           .arg(diff.area.right())
                           .arg(diff.area.bottom())
                           .arg(kept)));
    }
}

void TestPage::page_frame_and_grid_rules()
{
    ReceiptPageData data = base_form();
    data.style = get_template_style(QStringLiteral("Minimal Clean"));
    const TemplateStyle &s = data.style;
    data.document_type = QString();
    data.business_name = QString();
    data.customer_name = QString();
    const Canvas page = draw_receipt_page(data, PageLogos {});

    // Top bar rows 0 to 28, bottom bar the last 24 rows; drawn last, over everything.
    QVERIFY(is(page, 5, 0, s.top_bar) && is(page, 5, 28, s.top_bar));
    QVERIFY(is(page, 5, 29, s.paper));
    QVERIFY(is(page, 5, 1955, s.paper) && is(page, 5, 1956, s.bottom_bar));
    QVERIFY(is(page, 1399, 1979, s.bottom_bar));

    // Find the grid by its header fill in the quantity column.
    Canvas blank(kPageWidth, kPageHeight, s.paper);
    const int section_y = draw_page_header(blank, data, QImage());
    const int table_y = section_y + 145;
    QCOMPARE(first_row(page, 75, section_y + 100, s.primary), table_y);
    const int body_top = table_y + 58;
    // Header separators in paper, width 3 around x 190.
    QVERIFY(is(page, 189, table_y + 2, s.paper) && is(page, 191, table_y + 2, s.paper));
    QVERIFY(is(page, 188, table_y + 2, s.primary) && is(page, 192, table_y + 2, s.primary));
    // In the description column the row line (width 2) shows; in the quantity, amount and
    // minor columns the light fills cover it, and the frame too.
    const int y2 = body_top + 58;
    QVERIFY(is(page, 500, y2, s.primary) && is(page, 500, y2 + 1, s.primary));
    QVERIFY(is(page, 500, y2 - 1, s.paper) && is(page, 500, y2 + 2, s.paper));
    QVERIFY(is(page, 100, y2, s.light_fill) && is(page, 1100, y2, s.light_fill));
    QVERIFY(is(page, 1275, y2, s.light_fill) && is(page, 70, y2 - 20, s.light_fill));
    // Column line at 910 (width 2: its own column and the next), the frame's left at 190's
    // neighbour stays covered by the quantity fill.
    QVERIFY(is(page, 910, y2 - 20, s.primary) && is(page, 911, y2 - 20, s.primary));
    QVERIFY(is(page, 909, y2 - 20, s.paper) && is(page, 912, y2 - 20, s.paper));
    QVERIFY(is(page, 190, y2 - 20, s.light_fill) && is(page, 191, y2 - 20, s.primary));
    // The frame's right side (width 3, inside) at 1298 to 1300 is covered by the minor fill.
    QVERIFY(is(page, 1300, y2 - 20, s.light_fill) && is(page, 1301, y2 - 20, s.paper));
}

void TestPage::logo_height_moves_the_header()
{
    // A tall logo fits to 65 x 130: it covers rows 40 to 169 and the name starts at 172.
    const QString tall = work_.filePath(QStringLiteral("tall.png"));
    QVERIFY(make_logo(200, 400, 0).save(tall));
    ReceiptPageData with_logo = base_form();
    with_logo.logo_path = tall;
    ReceiptPageData without = base_form();

    Canvas a(kPageWidth, kPageHeight, with_logo.style.paper);
    Canvas b(kPageWidth, kPageHeight, without.style.paper);
    const int with_y = draw_page_header(a, with_logo, prepare_page_logos_file(tall).top);
    const int without_y = draw_page_header(b, without, QImage());
    QCOMPARE(with_y - without_y, 130);
    const int x = floor_half(kPageWidth - 65) + 2;
    QVERIFY(is(a, x, 39, with_logo.style.paper));
    QVERIFY(a.pixel(x, 40) == (Rgb { 240, 150, 30 }));
    QVERIFY(a.pixel(x, 169) == (Rgb { 240, 150, 30 }));

    // The business name's ink begins at its ascender line plus the text box's top.
    const Font name_font = fit_text_to_width(without.business_name, 900, 54, 28, true);
    const int ink_top = 42 + text_box(without.business_name, name_font).top;
    bool ink_without = false, ink_with = false;
    for (int px = 300; px < 1100; ++px) {
        ink_without |= !is(b, px, ink_top, without.style.paper);
        ink_with |= !is(a, px, ink_top + 130, with_logo.style.paper);
        QVERIFY(is(b, px, ink_top - 1, without.style.paper));
    }
    QVERIFY(ink_without && ink_with);
}

void TestPage::unreadable_logo_is_left_out()
{
    const QString broken = work_.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\n not really a picture");
    file.close();
    for (const QString &path : { broken, work_.filePath(QStringLiteral("missing.png")) }) {
        ReceiptPageData data = base_form();
        data.logo_path = path;
        QVERIFY(load_page_logo_file(path).isNull());
        QCOMPARE(draw_page_with_logo_file(data).image(),
            draw_receipt_page(base_form(), PageLogos {}).image());
    }
    // A fully transparent logo is kept whole by the crop step and pastes as nothing visible.
    const QString clear = work_.filePath(QStringLiteral("clear.png"));
    QImage transparent(60, 40, QImage::Format_RGBA8888);
    transparent.fill(Qt::transparent);
    QVERIFY(transparent.save(clear));
    QCOMPARE(load_page_logo_file(clear).size(), QSize(60, 40));
}

void TestPage::logo_cache_follows_the_file()
{
    const QString path = work_.filePath(QStringLiteral("changing.png"));
    QVERIFY(make_logo(400, 100, 0).save(path));
    PageLogoCache cache;
    QCOMPARE(cached_logos_for_file(cache, path).top.size(), QSize(210, 53));
    QCOMPARE(cached_logos_for_file(cache, path).watermark.size(), QSize(350, 88));
    QCOMPARE(cached_logos_for_file(cache, path).bottom.size(), QSize(135, 34));

    // Same path, new picture: the page must show the new one, never the remembered one.
    QVERIFY(make_logo(100, 60, 0).save(path));
    QCOMPARE(cached_logos_for_file(cache, path).top.size(), QSize(100, 60));
    const PageLogos fresh = prepare_page_logos_file(path);
    QCOMPARE(cached_logos_for_file(cache, path).top, fresh.top);
    QCOMPARE(cached_logos_for_file(cache, path).watermark, fresh.watermark);

    QVERIFY(QFile::remove(path));
    QVERIFY(cached_logos_for_file(cache, path).top.isNull());
    QVERIFY(cached_logos_for_file(cache, QString()).watermark.isNull());
}

void TestPage::blocks_follow_each_other_data()
{
    // Tops of the blocks below the grid, relative to body_bottom, found by their frames.
    QTest::addColumn<bool>("vat");
    QTest::addColumn<QStringList>("payment"); // account name, number, bank
    QTest::addColumn<bool>("show_payment");
    QTest::addColumn<int>("notes"); // number of one-line notes
    QTest::addColumn<int>("totals_top");
    QTest::addColumn<int>("totals_bottom");
    QTest::addColumn<int>("payment_bottom"); // -1: no box

    const QStringList none { QString(), QString(), QString() };
    QTest::newRow("plain, with VAT") << true << none << false << 0 << 35 << 143 << -1;
    QTest::newRow("without VAT: two rows") << false << none << false << 0 << 35 << 107 << -1;
    QTest::newRow("ticked but empty: no box") << true << none << true << 0 << 35 << 143 << -1;
    QTest::newRow("bank only: 90 high")
        << true << QStringList { QString(), QString(), QStringLiteral("First Bank") } << true << 0
        << 35 << 143 << 143 + 32 + 90;
    QTest::newRow("two lines: 102 high")
        << true << QStringList { QStringLiteral("A"), QStringLiteral("1"), QString() } << true << 0
        << 35 << 143 << 143 + 32 + 102;
    QTest::newRow("three lines: 126 high")
        << false << QStringList { QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("B") }
        << true << 0 << 35 << 107 << 107 + 32 + 126;
    // Notes box: top body_bottom + 25, 40 + 24 per line + 10 high, then 10 and 10 more.
    QTest::newRow("two notes") << true << none << false << 2 << 25 + 98 + 20 << 25 + 98 + 20 + 108
                               << -1;
    QTest::newRow("five notes, four shown")
        << true << none << false << 5 << 25 + 146 + 20 << 25 + 146 + 20 + 108 << -1;
}

void TestPage::blocks_follow_each_other()
{
    QFETCH(bool, vat);
    QFETCH(QStringList, payment);
    QFETCH(bool, show_payment);
    QFETCH(int, notes);
    QFETCH(int, totals_top);
    QFETCH(int, totals_bottom);
    QFETCH(int, payment_bottom);

    ReceiptPageData data = base_form();
    data.style = get_template_style(QStringLiteral("Premium Corporate"));
    data.business_name = QString(); // keeps the bottom of the page free of the name's ink
    data.vat_amount = vat ? 10.0 : 0.0;
    data.account_name = payment[0];
    data.account_number = payment[1];
    data.bank_name = payment[2];
    data.show_payment_details = show_payment;
    for (int i = 0; i < notes; ++i)
        data.note_lines << QStringLiteral("Note %1").arg(i + 1);
    const Canvas page = draw_receipt_page(data, PageLogos {});
    const TemplateStyle &s = data.style;

    Canvas blank(kPageWidth, kPageHeight, s.paper);
    const int body_bottom = draw_page_header(blank, data, QImage()) + 145 + 58 + 464;
    // The light cells cover the totals frame and its lines, as the grid's fills do.
    QCOMPARE(first_row(page, 1299, body_bottom + 1, s.light_fill) - body_bottom, totals_top);
    QVERIFY(is(page, 1299, body_bottom + totals_bottom, s.light_fill));
    QVERIFY(is(page, 1299, body_bottom + totals_bottom + 1, s.paper));
    const int first_box_row = first_row(page, 1320, body_bottom + totals_bottom, s.primary);
    if (payment_bottom < 0) {
        // Nothing at the right margin until the words block's first line.
        QCOMPARE(first_box_row - body_bottom, totals_bottom + 32 + 30);
    } else {
        QCOMPARE(first_box_row - body_bottom, totals_bottom + 32);
        QVERIFY(is(page, 1329, body_bottom + payment_bottom, s.primary));
        QCOMPARE(first_row(page, 1320, body_bottom + payment_bottom + 1, s.primary) - body_bottom,
            payment_bottom + 32 + 30);
    }
}

QTEST_GUILESS_MAIN(TestPage)
#include "test_page.moc"
