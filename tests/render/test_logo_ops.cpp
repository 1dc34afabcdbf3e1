// The logo operations: reading pictures safely, cropping transparent edges, fitting with the
// rounding rule and Lanczos scaling, and the watermark's opacity.

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h> // mallopt, to make stale memory visible
#endif

#include "render/logo_ops.h"

#include "support_logo_files.h"
namespace {

QImage filled(int width, int height, QColor colour, QImage::Format format = QImage::Format_RGBA8888)
{
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

void set_rgba(QImage &image, int x, int y, int r, int g, int b, int a)
{
    uchar *p = image.scanLine(y) + 4 * x;
    p[0] = uchar(r), p[1] = uchar(g), p[2] = uchar(b), p[3] = uchar(a);
}

const uchar *rgba_at(const QImage &image, int x, int y)
{
    return image.constScanLine(y) + 4 * x;
}

void append_chunk(QByteArray &png, const char *type, const QByteArray &data)
{
    const quint32 length = qToBigEndian<quint32>(static_cast<quint32>(data.size()));
    png.append(reinterpret_cast<const char *>(&length), 4);
    const QByteArray body = QByteArray(type, 4) + data;
    png.append(body);
    const quint32 crc = qToBigEndian<quint32>(static_cast<quint32>(crc32(
        0, reinterpret_cast<const Bytef *>(body.constData()), static_cast<uInt>(body.size()))));
    png.append(reinterpret_cast<const char *>(&crc), 4);
}

// A PNG of the given size: 8-bit RGBA with only its header, or 8-bit grey and all black with
// its pixels (small on disk, large once decoded).
QByteArray png_file(quint32 width, quint32 height, bool with_pixels)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    const quint32 big[2] = { qToBigEndian(width), qToBigEndian(height) };
    ihdr.append(reinterpret_cast<const char *>(big), 8);
    ihdr.append(with_pixels ? QByteArray("\x08\x00\x00\x00\x00", 5)
                            : QByteArray("\x08\x06\x00\x00\x00", 5));
    append_chunk(png, "IHDR", ihdr);
    if (!with_pixels)
        return png;
    z_stream stream {};
    deflateInit(&stream, Z_BEST_SPEED);
    const QByteArray row(static_cast<qsizetype>(width) + 1, '\0'); // filter byte 0, black
    QByteArray idat;
    char out[65536];
    for (quint32 y = 0; y < height; ++y) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        stream.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            idat.append(out, static_cast<qsizetype>(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    append_chunk(png, "IDAT", idat);
    append_chunk(png, "IEND", {});
    return png;
}

// An 8-bit PNG of `image` (RGBA, or RGB without `alpha`) whose row y is filtered with PNG
// filter (first_filter + y) % 5, so that every filter is met, and whose pixel stream is split
// into chunks of at most `chunk_bytes` bytes.
QByteArray filtered_png(const QImage &image, bool alpha, int first_filter, int chunk_bytes)
{
    const int width = image.width(), height = image.height(), bpp = alpha ? 4 : 3;
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    const quint32 big[2] = { qToBigEndian(quint32(width)), qToBigEndian(quint32(height)) };
    ihdr.append(reinterpret_cast<const char *>(big), 8);
    ihdr.append(
        alpha ? QByteArray("\x08\x06\x00\x00\x00", 5) : QByteArray("\x08\x02\x00\x00\x00", 5));
    append_chunk(png, "IHDR", ihdr);
    QByteArray raw;
    std::vector<int> above(static_cast<std::size_t>(width * bpp), 0);
    for (int y = 0; y < height; ++y) {
        std::vector<int> row;
        for (int x = 0; x < width; ++x) {
            const uchar *p = image.constScanLine(y) + 4 * x;
            row.insert(row.end(), p, p + bpp);
        }
        const int filter = (first_filter + y) % 5;
        raw.append(char(filter));
        for (int i = 0; i < width * bpp; ++i) {
            const int a = i >= bpp ? row[i - bpp] : 0, b = above[i];
            const int c = i >= bpp ? above[i - bpp] : 0;
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                      pc = std::abs(p - c);
            const int predictors[5]
                = { 0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : (pb <= pc ? b : c) };
            raw.append(char((row[i] - predictors[filter]) & 255));
        }
        above = row;
    }
    const QByteArray stream = qCompress(raw).mid(4); // Qt's 4-byte length, then zlib's stream
    for (int at = 0; at < stream.size(); at += chunk_bytes)
        append_chunk(png, "IDAT", stream.mid(at, chunk_bytes));
    append_chunk(png, "IEND", {});
    return png;
}

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestLogoOps : public QObject {
    Q_OBJECT

private slots:
    void portable_kernels_give_the_same_picture_data();
    void portable_kernels_give_the_same_picture();
    void fitted_size_data();
    void fitted_size();
    void fit_scales_a_copy();
    void fit_keeps_flat_colour_and_edges_data();
    void fit_keeps_flat_colour_and_edges();
    void fit_lends_no_colour_from_transparent_pixels();
    void crop_data();
    void crop();
    void crop_shares_nothing_that_changes();
    void opacity_data();
    void opacity();
    void opacity_leaves_the_input_alone();
    void load_reads_common_formats_data();
    void load_reads_common_formats();
    void load_fails_as_a_value();
    void load_does_not_trust_the_announced_format();
    void load_clears_what_a_cut_off_file_lacks_data();
    void load_clears_what_a_cut_off_file_lacks();
    void direct_png_reading_gives_qts_pixels_data();
    void direct_png_reading_gives_qts_pixels();
    void direct_png_reading_leaves_other_kinds_to_qt_data();
    void direct_png_reading_leaves_other_kinds_to_qt();
};

void TestLogoOps::fitted_size_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("maximum");
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("wide logo: 53 is nearer the aspect than 52")
        << QSize(400, 100) << QSize(210, 130) << QSize(210, 53);
    QTest::newRow("already fits: unchanged") << QSize(100, 60) << QSize(210, 130) << QSize(100, 60);
    QTest::newRow("exactly the maximum") << QSize(210, 130) << QSize(210, 130) << QSize(210, 130);
    QTest::newRow("square into the header")
        << QSize(1000, 1000) << QSize(210, 130) << QSize(130, 130);
    QTest::newRow("square into the watermark")
        << QSize(1000, 1000) << QSize(350, 250) << QSize(250, 250);
    QTest::newRow("tall: 67 of 66 and 67") << QSize(100, 300) << QSize(200, 200) << QSize(67, 200);
    QTest::newRow("too high only") << QSize(300, 100) << QSize(1000, 50) << QSize(150, 50);
    QTest::newRow("a tie takes the lower") << QSize(5, 2) << QSize(100, 1) << QSize(2, 1);
    QTest::newRow("never below 1 in height") << QSize(1000, 1) << QSize(10, 10) << QSize(10, 1);
    QTest::newRow("never below 1 in width") << QSize(1, 1000) << QSize(10, 10) << QSize(1, 10);
    QTest::newRow("bottom logo") << QSize(640, 480) << QSize(135, 95) << QSize(127, 95);
}

void TestLogoOps::fitted_size()
{
    QFETCH(QSize, image);
    QFETCH(QSize, maximum);
    QFETCH(QSize, fitted);
    QCOMPARE(fitted_logo_size(image, maximum), fitted);
    QCOMPARE(
        fit_logo(filled(image.width(), image.height(), Qt::red), maximum.width(), maximum.height())
            .size(),
        fitted);
}

void TestLogoOps::fit_scales_a_copy()
{
    QImage logo = filled(400, 100, QColor(10, 20, 30));
    const QImage before = logo.copy();
    const QImage fitted = fit_logo(logo, 210, 130);
    QCOMPARE(logo, before);
    QCOMPARE(fitted.format(), QImage::Format_RGBA8888);

    // A logo that fits is returned unscaled, pixel for pixel, never enlarged.
    QImage small = filled(3, 2, Qt::white, QImage::Format_RGB32);
    small.setPixel(1, 1, qRgb(1, 2, 3));
    const QImage same = fit_logo(small, 210, 130);
    QCOMPARE(same.size(), QSize(3, 2));
    QCOMPARE(same.pixel(1, 1), qRgb(1, 2, 3));
}

void TestLogoOps::fit_keeps_flat_colour_and_edges_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("maximum");
    QTest::newRow("large reduction, odd sizes") << QSize(1001, 999) << QSize(210, 130);
    QTest::newRow("slight reduction") << QSize(260, 140) << QSize(210, 130);
    QTest::newRow("one direction only") << QSize(1000, 20) << QSize(350, 250);
    QTest::newRow("to a single pixel") << QSize(37, 1000) << QSize(135, 3);
}

void TestLogoOps::fit_keeps_flat_colour_and_edges()
{
    // Lanczos weights sum to one: a flat colour stays that colour to the last row and column.
    QFETCH(QSize, image);
    QFETCH(QSize, maximum);
    const QImage fitted = fit_logo(filled(image.width(), image.height(), QColor(200, 30, 40, 180)),
        maximum.width(), maximum.height());
    QCOMPARE(fitted.size(), fitted_logo_size(image, maximum));
    for (int y = 0; y < fitted.height(); ++y) {
        for (int x = 0; x < fitted.width(); ++x) {
            const uchar *p = rgba_at(fitted, x, y);
            QVERIFY2(std::abs(p[0] - 200) <= 1 && std::abs(p[1] - 30) <= 1
                    && std::abs(p[2] - 40) <= 1 && std::abs(p[3] - 180) <= 1,
                qPrintable(QStringLiteral("(%1, %2) = %3 %4 %5 %6")
                               .arg(x)
                               .arg(y)
                               .arg(p[0])
                               .arg(p[1])
                               .arg(p[2])
                               .arg(p[3])));
        }
    }
}

void TestLogoOps::fit_lends_no_colour_from_transparent_pixels()
{
    // Left half: invisible red; right half: opaque blue. Scaled as premultiplied colour, the
    // edge pixels fade in alpha but stay blue.
    QImage logo(600, 300, QImage::Format_RGBA8888);
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 600; ++x)
            set_rgba(logo, x, y, x < 300 ? 255 : 0, 0, x < 300 ? 0 : 255, x < 300 ? 0 : 255);
    }
    const QImage fitted = fit_logo(logo, 210, 130);
    QCOMPARE(fitted.size(), QSize(210, 105));
    bool faded = false;
    for (int x = 0; x < fitted.width(); ++x) {
        const uchar *p = rgba_at(fitted, x, 50);
        if (x < 100)
            QCOMPARE(int(p[3]), 0);
        if (p[3] > 0 && p[3] < 255)
            faded = true;
        if (p[3] >= 8) // colour is meaningful where something shows
            QVERIFY2(p[0] <= 8 && p[2] >= 240,
                qPrintable(QStringLiteral("x %1: %2 %3 %4 %5")
                               .arg(x)
                               .arg(p[0])
                               .arg(p[1])
                               .arg(p[2])
                               .arg(p[3])));
    }
    QVERIFY(faded);
    QCOMPARE(int(rgba_at(fitted, 200, 50)[3]), 255);
}

void TestLogoOps::crop_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QRect>("visible"); // the part kept
    QImage bordered = filled(50, 40, Qt::transparent);
    set_rgba(bordered, 7, 5, 1, 2, 3, 1); // barely visible still counts
    set_rgba(bordered, 30, 33, 9, 9, 9, 255);
    QTest::newRow("transparent border") << bordered << QRect(QPoint(7, 5), QPoint(30, 33));
    QImage single = filled(20, 20, Qt::transparent);
    set_rgba(single, 19, 0, 10, 20, 30, 200);
    QTest::newRow("one visible pixel in a corner") << single << QRect(19, 0, 1, 1);
    QImage hidden_colour = filled(20, 20, QColor(255, 0, 0, 0)); // coloured but invisible
    QTest::newRow("fully transparent: uncropped") << hidden_colour << QRect(0, 0, 20, 20);
    QTest::newRow("no alpha channel: nothing to crop")
        << filled(12, 8, Qt::white, QImage::Format_RGB888) << QRect(0, 0, 12, 8);
    QImage premultiplied = filled(10, 10, Qt::transparent, QImage::Format_ARGB32_Premultiplied);
    premultiplied.setPixelColor(2, 3, QColor(0, 0, 255));
    QTest::newRow("other formats are read as RGBA") << premultiplied << QRect(2, 3, 1, 1);
    // ARGB32, as Qt's PNG reader gives, is scanned where it is and only its kept part converted.
    QImage argb = filled(30, 20, Qt::transparent, QImage::Format_ARGB32);
    argb.setPixel(4, 17, qRgba(10, 20, 30, 1));
    argb.setPixel(25, 2, qRgba(250, 128, 3, 200));
    argb.setPixel(12, 9, qRgba(7, 255, 90, 255));
    QTest::newRow("ARGB32 with a transparent border")
        << argb << QRect(QPoint(4, 2), QPoint(25, 17));
    QImage argb_corner = filled(9, 7, Qt::transparent, QImage::Format_ARGB32);
    argb_corner.setPixel(8, 6, qRgba(1, 2, 3, 4));
    QTest::newRow("ARGB32, last pixel only") << argb_corner << QRect(8, 6, 1, 1);
    QTest::newRow("ARGB32 fully transparent: uncropped")
        << filled(6, 5, QColor(9, 8, 7, 0), QImage::Format_ARGB32) << QRect(0, 0, 6, 5);
}

void TestLogoOps::crop()
{
    QFETCH(QImage, image);
    QFETCH(QRect, visible);
    const QImage cropped = crop_transparent_edges(image);
    QCOMPARE(cropped.format(), QImage::Format_RGBA8888);
    QCOMPARE(cropped.size(), visible.size());
    QCOMPARE(cropped, image.convertToFormat(QImage::Format_RGBA8888).copy(visible));
}

// The crop of an RGBA picture shares its pixels: changing either picture afterwards leaves the
// other as it was.
void TestLogoOps::crop_shares_nothing_that_changes()
{
    QImage image = filled(30, 20, Qt::transparent);
    for (int y = 4; y < 15; ++y)
        for (int x = 6; x < 25; ++x)
            set_rgba(image, x, y, x * 9, y * 11, 77, 200);
    const QImage expected = image.copy(QRect(QPoint(6, 4), QPoint(24, 14)));
    QImage cropped = crop_transparent_edges(image);
    QCOMPARE(cropped, expected);
    set_rgba(image, 10, 10, 1, 2, 3, 4);
    QCOMPARE(cropped, expected);
    set_rgba(cropped, 0, 0, 5, 6, 7, 8);
    QCOMPARE(rgba_at(image, 6, 4)[0], uchar(6 * 9));
    image = QImage();
    QCOMPARE(rgba_at(cropped, 1, 1)[1], uchar(5 * 11));
}

void TestLogoOps::opacity_data()
{
    QTest::addColumn<int>("alpha");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<int>("result");
    QTest::newRow("half-transparent edge becomes the watermark's alpha") << 128 << 16 << 16;
    QTest::newRow("solid pixel") << 255 << 16 << 16;
    QTest::newRow("barely visible") << 1 << 16 << 16;
    QTest::newRow("invisible stays invisible") << 0 << 16 << 0;
    QTest::newRow("the default opacity is 45") << 200 << -1 << 45;
    QTest::newRow("above 255 is opaque") << 10 << 300 << 255;
    QTest::newRow("below 0 is invisible") << 10 << -20 << 0;
}

void TestLogoOps::opacity()
{
    QFETCH(int, alpha);
    QFETCH(int, opacity);
    QFETCH(int, result);
    QImage image(1, 1, QImage::Format_RGBA8888);
    set_rgba(image, 0, 0, 90, 180, 45, alpha);
    const QImage faded = opacity == -1 ? apply_opacity(image) : apply_opacity(image, opacity);
    QCOMPARE(faded.format(), QImage::Format_RGBA8888);
    const uchar *p = rgba_at(faded, 0, 0);
    QCOMPARE(int(p[3]), result);
    // Colours are kept, even under alpha 0.
    QCOMPARE(int(p[0]), 90);
    QCOMPARE(int(p[1]), 180);
    QCOMPARE(int(p[2]), 45);
}

void TestLogoOps::opacity_leaves_the_input_alone()
{
    const QImage logo = filled(4, 4, QColor(1, 2, 3, 200));
    const QImage copy = logo.copy();
    const QImage faded = apply_opacity(logo, 16);
    QCOMPARE(logo, copy);
    QCOMPARE(int(rgba_at(faded, 3, 3)[3]), 16);
    // An image without alpha becomes RGBA with every pixel visible.
    QCOMPARE(
        int(rgba_at(apply_opacity(filled(2, 2, Qt::white, QImage::Format_RGB32), 12), 1, 1)[3]),
        12);
}

void TestLogoOps::load_reads_common_formats_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("png") << QStringLiteral("png");
    QTest::newRow("jpeg") << QStringLiteral("jpg");
    QTest::newRow("bmp") << QStringLiteral("bmp");
}

void TestLogoOps::load_reads_common_formats()
{
    QFETCH(QString, format);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("logo.") + format);
    QImage picture = filled(64, 48, QColor(250, 250, 250), QImage::Format_RGB32);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 40; ++x)
            picture.setPixel(x, y, qRgb(20, 40, 200));
    QVERIFY(picture.save(path));
    const std::optional<QImage> loaded = decode_logo_file(path);
    QVERIFY(loaded.has_value());
    QCOMPARE(loaded->format(), QImage::Format_RGBA8888);
    QCOMPARE(loaded->size(), QSize(64, 48));
    const uchar *p = rgba_at(*loaded, 20, 20);
    QVERIFY(std::abs(p[2] - 200) <= 8);
    QCOMPARE(int(p[3]), 255);

    // The picture in its reader's format holds the same pixels.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::optional<QImage> native = decode_logo_picture(file.readAll());
    QVERIFY(native.has_value());
    QCOMPARE(native->convertToFormat(QImage::Format_RGBA8888), *loaded);
}

void TestLogoOps::load_fails_as_a_value()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(!decode_logo_file(QString()).has_value());
    QVERIFY(!decode_logo_file(folder.filePath(QStringLiteral("missing.png"))).has_value());

    const QString garbage = folder.filePath(QStringLiteral("garbage.png"));
    QFile file(garbage);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\n this is not the rest of a picture");
    file.close();
    QVERIFY(!decode_logo_file(garbage).has_value());

    // A 20000 x 20000 picture is refused from its header, before any memory is taken for it.
    const QString huge = folder.filePath(QStringLiteral("huge.png"));
    QVERIFY(write_file(huge, png_file(20000, 20000, false)));
    QVERIFY(!decode_logo_file(huge).has_value());

    // A real picture just above the pixel limit is refused by its own check, whatever limit
    // Qt's readers were given elsewhere in the program.
    const int qt_limit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(0);
    const auto restore = qScopeGuard([qt_limit] { QImageReader::setAllocationLimit(qt_limit); });
    const QString large = folder.filePath(QStringLiteral("large.png"));
    QVERIFY(5800LL * 5800 > max_logo_pixels);
    QVERIFY(write_file(large, png_file(5800, 5800, true)));
    QVERIFY(!decode_logo_file(large).has_value());
    const QString allowed = folder.filePath(QStringLiteral("allowed.png"));
    QVERIFY(write_file(allowed, png_file(3000, 2000, true)));
    QCOMPARE(decode_logo_file(allowed).value_or(QImage()).size(), QSize(3000, 2000));
}

// A BMP that announces 1024 x 2 pixels and holds 8 of them (found by fuzzing): the pixels the
// file lacks must come out cleared, not as whatever the memory held before. The allocator is told
// to fill new memory with a pattern, so that stale memory cannot pass for cleared memory.
void TestLogoOps::load_clears_what_a_cut_off_file_lacks_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("first_missing_x"); // pixels from here on are not in the file
    QTest::newRow("bottom-up BMP") << QStringLiteral("truncated_logo.bmp") << QSize(1024, 2) << 8;
    // A top-down BMP announces a negative height, so the decoder cannot be handed its picture.
    QTest::newRow("top-down BMP") << QStringLiteral("truncated_top_down_logo.bmp") << QSize(583, 2)
                                  << 21;
}

// A JPEG whose header leaves the reader's announced pixel format unset: the loader must not rely
// on it, and two loads give the same result.
void TestLogoOps::load_does_not_trust_the_announced_format()
{
    const QString file = QStringLiteral(LEDGERINE_TEST_DATA_DIR "/damaged_header_logo.jpg");
    const std::optional<QImage> first = decode_logo_file(file);
    const std::optional<QImage> second = decode_logo_file(file);
    QCOMPARE(first.has_value(), second.has_value());
    if (first) {
        QCOMPARE(first->format(), QImage::Format_RGBA8888);
        QCOMPARE(*first, *second);
    }
}

void TestLogoOps::load_clears_what_a_cut_off_file_lacks()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(int, first_missing_x);
#if defined(__GLIBC__)
    mallopt(M_PERTURB, 0x55);
#endif
    const std::optional<QImage> loaded
        = decode_logo_file(QStringLiteral(LEDGERINE_TEST_DATA_DIR "/") + file);
#if defined(__GLIBC__)
    mallopt(M_PERTURB, 0);
#endif
    QVERIFY(loaded.has_value());
    QCOMPARE(loaded->size(), size);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = y == 0 ? first_missing_x : 0; x < size.width(); ++x) {
            const uchar *p = rgba_at(*loaded, x, y);
            QVERIFY2(p[0] == 0 && p[1] == 0 && p[2] == 0,
                qPrintable(QStringLiteral("pixel %1,%2 holds stale memory").arg(x).arg(y)));
        }
    }
    // Decoding again gives the very same picture: nothing in it depends on memory left behind.
    QCOMPARE(*decode_logo_file(QStringLiteral(LEDGERINE_TEST_DATA_DIR "/") + file), *loaded);
}

void TestLogoOps::portable_kernels_give_the_same_picture_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("box");
    QTest::newRow("small reduction") << QSize(300, 200) << QSize(210, 130);
    QTest::newRow("block reduction") << QSize(1000, 1000) << QSize(135, 95);
    QTest::newRow("odd widths") << QSize(997, 13) << QSize(350, 250);
    QTest::newRow("narrow and tall") << QSize(3, 901) << QSize(210, 130);
    QTest::newRow("already fits") << QSize(100, 60) << QSize(210, 130);
    // The page's three fits of a large logo: unreduced (the premultiplied rows made as the
    // vertical pass needs them) and reduced by blocks of 3 and 4.
    QTest::newRow("large logo, watermark") << QSize(880, 880) << QSize(350, 250);
    QTest::newRow("large logo, top") << QSize(880, 880) << QSize(210, 130);
    QTest::newRow("large logo, bottom") << QSize(881, 879) << QSize(135, 95);
    QTest::newRow("tall, averaged rows only") << QSize(150, 1200) << QSize(210, 130);
}

// Processors without SSE2 run the plain kernels; both give the very same picture, with every
// kind of alpha (none, partial, full) in the source.
void TestLogoOps::portable_kernels_give_the_same_picture()
{
    QFETCH(QSize, source);
    QFETCH(QSize, box);
    QImage image(source, QImage::Format_RGBA8888);
    std::uint32_t state = 12345;
    for (int y = 0; y < image.height(); ++y) {
        uchar *p = image.scanLine(y);
        for (int x = 0; x < 4 * image.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            p[x] = static_cast<uchar>(state >> 24);
        }
        for (int x = 0; x < image.width(); x += 3)
            p[4 * x + 3] = x % 2 ? 0 : 255;
    }
    const QImage fast = fit_logo(image, box.width(), box.height());
    const QImage portable = fit_logo_portable(image, box.width(), box.height());
    QCOMPARE(portable.size(), fast.size());
    QCOMPARE(portable, fast);
}

void TestLogoOps::direct_png_reading_gives_qts_pixels_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<int>("first_filter"); // the first row's; the rows below take the next ones
    QTest::addColumn<int>("chunk_bytes"); // the most bytes of the pixel stream in one chunk
    QTest::addColumn<int>("cut"); // bytes taken off the file's end
    QTest::addColumn<bool>("direct"); // whether the direct reading takes the file
    QTest::newRow("RGBA") << QSize(300, 200) << true << 0 << (1 << 20) << 0 << true;
    QTest::newRow("RGB") << QSize(257, 131) << false << 2 << (1 << 20) << 0 << true;
    QTest::newRow("pixel stream in many chunks") << QSize(61, 37) << true << 3 << 100 << 0 << true;
    QTest::newRow("one pixel") << QSize(1, 1) << true << 4 << (1 << 20) << 0 << true;
    QTest::newRow("one column") << QSize(1, 90) << false << 1 << (1 << 20) << 0 << true;
    QTest::newRow("no IEND CRC: Qt decides")
        << QSize(64, 40) << true << 0 << (1 << 20) << 1 << false;
    QTest::newRow("cut off in the pixels: Qt decides")
        << QSize(300, 200) << true << 0 << (1 << 20) << 5000 << false;
}

// Whole 8-bit RGB(A) PNGs are read without Qt's reader, into the very pixels Qt's reader gives,
// with every PNG filter; anything else is left to Qt's reader.
void TestLogoOps::direct_png_reading_gives_qts_pixels()
{
    QFETCH(QSize, size);
    QFETCH(bool, alpha);
    QFETCH(int, first_filter);
    QFETCH(int, chunk_bytes);
    QFETCH(int, cut);
    QFETCH(bool, direct);
    QImage picture(size, QImage::Format_RGBA8888);
    std::uint32_t state = 777;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = static_cast<int>(state >> 24);
            // Noise, gradients and invisible pixels: large and small differences in each filter.
            set_rgba(picture, x, y, y % 3 == 0 ? noise : x & 255, (x + 3 * y) & 255,
                (noise & 15) + 200, x % 7 == 0 ? 0 : (y % 4 == 0 ? noise : 255));
        }
    }
    QByteArray bytes = filtered_png(picture, alpha, first_filter, chunk_bytes);
    bytes.chop(cut);

    const QImage qt = QImage::fromData(bytes, "PNG");
    const std::optional<QImage> read = decode_logo_picture(bytes);
    QCOMPARE(read.has_value(), !qt.isNull());
    if (!read)
        return;
    // Only the direct reading gives RGBA; Qt's PNG reader gives ARGB32 or RGB32.
    QCOMPARE(read->format() == QImage::Format_RGBA8888, direct);
    QCOMPARE(read->convertToFormat(QImage::Format_RGBA8888),
        qt.convertToFormat(QImage::Format_RGBA8888));
}

void TestLogoOps::direct_png_reading_leaves_other_kinds_to_qt_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("grey") << int(QImage::Format_Grayscale8);
    QTest::newRow("palette") << int(QImage::Format_Indexed8);
    QTest::newRow("16 bits a channel") << int(QImage::Format_RGBA64);
}

void TestLogoOps::direct_png_reading_leaves_other_kinds_to_qt()
{
    QFETCH(int, format);
    QImage picture(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, qRgba(x * 6, y * 8, 90, 50 + x));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(picture.convertToFormat(static_cast<QImage::Format>(format)).save(&buffer, "PNG"));
    const QImage qt = QImage::fromData(bytes, "PNG");
    QVERIFY(!qt.isNull());
    const std::optional<QImage> read = decode_logo_picture(bytes);
    QVERIFY(read.has_value());
    QCOMPARE(read->format(), qt.format());
    QCOMPARE(*read, qt);
}

QTEST_APPLESS_MAIN(TestLogoOps)
#include "test_logo_ops.moc"
