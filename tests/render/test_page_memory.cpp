// The page's kept memory is lent to one picture at a time and comes back when that picture
// goes, and what lay in it before never shows: a logo decoded there and a page drawn there have
// the pixels they have in memory of their own.

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include "render/font.h"
#include "render/logo_ops.h"
#include "render/logo_png.h"
#include "render/page_memory.h"
#include "render/receipt_page.h"
#include "render/template_style.h"
#include "support_fonts.h"

namespace {

// A PNG of a colour ramp inside a transparent margin of `margin` pixels.
QByteArray ramp_logo_png(int width, int height, int margin)
{
    QImage logo(width, height, QImage::Format_RGBA8888);
    logo.fill(Qt::transparent);
    for (int y = margin; y < height - margin; ++y)
        for (int x = margin; x < width - margin; ++x)
            logo.setPixelColor(x, y, QColor(x * 255 / width, y * 255 / height, 90, 200 + x % 56));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return bytes;
}

// The kept memory, filled with bytes no picture would hold, as a picture of that size.
QImage dirty_page_memory(int width, int height)
{
    QImage image = page_memory_image(width, height);
    std::memset(image.bits(), 0xA5, std::size_t(image.sizeInBytes()));
    return image;
}

// Leaves what a page would find in the kept memory after other work: none of its own pixels.
void dirty_the_kept_memory()
{
    const QImage dirty = dirty_page_memory(kPageWidth, kPageHeight);
    QVERIFY(uses_page_memory(dirty));
}

ReceiptPageData page_data()
{
    ReceiptPageData data;
    data.style = get_template_style(QStringLiteral("Classic Blue"));
    data.business_name = QStringLiteral("Bola Prints");
    data.customer_name = QStringLiteral("Tunde");
    data.document_type = QStringLiteral("RECEIPT");
    data.document_number = QStringLiteral("REC-0001");
    data.items = { { QStringLiteral("1"), QStringLiteral("Banner"), QStringLiteral("500"),
        QStringLiteral("500.00") } };
    return data;
}

} // namespace

class TestPageMemory : public QObject {
    Q_OBJECT

private slots:
    void lent_to_one_picture_at_a_time();
    void other_sizes_data();
    void other_sizes();
    void decoded_where_it_is_made();
    void prepared_logo_gives_the_memory_back_data();
    void prepared_logo_gives_the_memory_back();
    void page_drawn_over_old_pixels();
};

void TestPageMemory::lent_to_one_picture_at_a_time()
{
    QImage first = page_memory_image(kPageWidth, kPageHeight);
    QVERIFY(uses_page_memory(first));
    {
        const QImage second = page_memory_image(kPageWidth, kPageHeight);
        QVERIFY(!second.isNull());
        QVERIFY(!uses_page_memory(second));
        QVERIFY(second.constBits() != first.constBits());
    }
    // A copy shares the pixels: the memory comes back only when the last copy goes.
    const QImage copy = first;
    first = QImage();
    QVERIFY(!uses_page_memory(page_memory_image(kPageWidth, kPageHeight)));
    QVERIFY(uses_page_memory(copy));
}

void TestPageMemory::other_sizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("kept");
    QTest::newRow("a logo") << QSize(1000, 1000) << true;
    QTest::newRow("a page on its side") << QSize(kPageHeight, kPageWidth) << true;
    QTest::newRow("one row more than a page") << QSize(kPageWidth, kPageHeight + 1) << false;
    QTest::newRow("a huge picture") << QSize(8000, 8000) << false;
}

// Any picture a page's memory holds may use it; a larger one gets memory of its own.
void TestPageMemory::other_sizes()
{
    QFETCH(QSize, size);
    QFETCH(bool, kept);
    const QImage image = page_memory_image(size.width(), size.height());
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_RGBA8888);
    QCOMPARE(image.bytesPerLine(), qsizetype(size.width()) * 4);
    QCOMPARE(uses_page_memory(image), kept);
}

void TestPageMemory::decoded_where_it_is_made()
{
    const QByteArray bytes = ramp_logo_png(300, 200, 12);
    const std::optional<QImage> own = read_plain_png(bytes, max_logo_pixels);
    const std::optional<QImage> kept = read_plain_png(bytes, max_logo_pixels, dirty_page_memory);
    QVERIFY(own && kept);
    QVERIFY(uses_page_memory(*kept));
    QCOMPARE(*kept, *own);
}

void TestPageMemory::prepared_logo_gives_the_memory_back_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("margin");
    QTest::newRow("large, with transparent edges") << QSize(1000, 1000) << 60;
    QTest::newRow("fits the watermark unscaled") << QSize(300, 200) << 0;
    QTest::newRow("fits every use unscaled") << QSize(120, 80) << 5;
}

// The decoded logo borrows the kept memory and gives it back once fitted, with the fits it gives
// in memory of their own.
void TestPageMemory::prepared_logo_gives_the_memory_back()
{
    QFETCH(QSize, size);
    QFETCH(int, margin);
    const QByteArray bytes = ramp_logo_png(size.width(), size.height(), margin);
    const QImage cropped = load_page_logo(bytes);
    QVERIFY(!cropped.isNull());
    QVERIFY(!uses_page_memory(cropped));
    dirty_the_kept_memory();

    const PageLogos logos = prepare_page_logos(bytes);
    QVERIFY(uses_page_memory(page_memory_image(kPageWidth, kPageHeight)));
    QCOMPARE(logos.top, fit_logo(cropped, 210, 130));
    QCOMPARE(logos.watermark, fit_logo(cropped, 350, 250));
    QCOMPARE(logos.bottom, fit_logo(cropped, 135, 95));
}

void TestPageMemory::page_drawn_over_old_pixels()
{
    QTemporaryDir work;
    const QString old_cwd = QDir::currentPath();
    QVERIFY(use_page_fonts_in(work.path()));
    const ReceiptPageData data = page_data();
    dirty_the_kept_memory();

    const PageLogos logos = prepare_page_logos(ramp_logo_png(400, 240, 20));
    const Canvas in_kept_memory = draw_receipt_page(data, logos);
    const Canvas in_own_memory = draw_receipt_page(data, logos);
    QDir::setCurrent(old_cwd);
    restore_system_font_folders();
    QVERIFY(uses_page_memory(in_kept_memory.image()));
    QVERIFY(!uses_page_memory(in_own_memory.image()));
    QCOMPARE(in_kept_memory.image(), in_own_memory.image());
}

QTEST_GUILESS_MAIN(TestPageMemory)
#include "test_page_memory.moc"
