// The page's two output files: the RGB PNG and the one-page A4 PDF made from it.

#define POINTERHOLDER_TRANSITION 4

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "render/pdf_writer.h"
#include "render/png_writer.h"
#include "storage/atomic_file.h"

namespace {

// Pushes generated pictures through the PNG and PDF encoders and reads the results back by
// independent means: Qt's image reader, zlib with a small unfilter routine, qpdf, and two command
// line tools when they are installed. The PDF tests first put a PNG on disk and build the PDF from
// those bytes, so a wrong pixel in the PDF can come from either step. The helpers above the test
// class split into makers (sample picture, save functions) and readers (IDAT collector, inflater,
// unfilter, PDF dictionary reader). Tests share no state: those that write files do so in a
// temporary directory of their own, removed when the test returns.
constexpr int kPageWidth = 1400;
// 1400 / 1980 equals 210 / 297, the proportions of A4, so a picture of this size fills the PDF
// page with no bands. Changing one number alone breaks the expected content stream as well as the
// literal sizes in the PDF tests.
constexpr int kPageHeight = 1980;

// A page-sized picture with flat areas, hard edges and noise, so every PNG filter type and
// every colour channel matters.
QImage sample_page()
{
    // RGBA8888 fixes the byte order in memory as red, green, blue, alpha on any machine, which is
    // why the loop can write through p[0] to p[3].
    QImage image(kPageWidth, kPageHeight, QImage::Format_RGBA8888);
    image.fill(QColor(255, 255, 255));
    // A fixed seed makes the noise, and so the whole picture, the same on every call.
    quint32 seed = 12345;
    for (int y = 0; y < kPageHeight; ++y) {
        auto *row = image.scanLine(y);
        for (int x = 0; x < kPageWidth; ++x) {
            uchar *p = row + 4 * x;
            // Rows 0 to 28 are a flat dark bar, 401 to 899 a gradient mixed with an XOR pattern,
            // 1201 to 1299 noise; the rest stays white from the fill.
            if (y < 29) {
                p[0] = 14, p[1] = 28, p[2] = 92;
            } else if (y > 400 && y < 900) {
                p[0] = uchar(x * 255 / kPageWidth);
                p[1] = uchar(y % 256);
                p[2] = uchar((x ^ y) & 0xff);
            } else if (y > 1200 && y < 1300) {
                // Unsigned arithmetic wraps at 32 bits, as this generator needs. The seed carries
                // on from pixel to pixel and row to row, so noise rows do not repeat one another.
                seed = seed * 1103515245u + 12345u;
                p[0] = uchar(seed >> 24), p[1] = uchar(seed >> 16), p[2] = uchar(seed >> 8);
            }
            p[3] = 255;
        }
    }
    return image;
}

// Which chunk types the file holds, and the concatenated IDAT data.
QByteArray png_idat(const QByteArray &png)
{
    // The walk starts after the 8-byte PNG signature. A chunk is a 4-byte big-endian length, a
    // 4-byte type, the data and a 4-byte CRC, so the next one starts 12 + length bytes on. The CRC
    // is stepped over, not checked.
    QByteArray idat;
    qsizetype pos = 8;
    while (pos + 12 <= png.size()) {
        const auto *p = reinterpret_cast<const uchar *>(png.constData() + pos);
        const quint32 length
            = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
        if (png.mid(pos + 4, 4) == "IDAT")
            idat += png.mid(pos + 8, length);
        pos += 12 + length;
    }
    return idat;
}

// Returns the decompressed bytes, or an empty array when the stream is damaged or incomplete, so
// callers see failure as a wrong size.
QByteArray inflate_all(const std::string &compressed)
{
    QByteArray out;
    // Zeroed fields matter here: null allocator pointers make zlib use its own defaults, and
    // inflateInit reads next_in and avail_in.
    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        return {};
    // zlib declares its input pointer non-const but does not write through it, hence the cast.
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    zs.avail_in = static_cast<uInt>(compressed.size());
    char chunk[1 << 16];
    int status = Z_OK;
    // Every pass offers a fresh 64 KiB buffer and keeps only the part that was filled. Input that
    // ends too early stops the loop as well, because inflate then reports Z_BUF_ERROR instead of
    // Z_OK.
    while (status == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof chunk;
        status = inflate(&zs, Z_NO_FLUSH);
        out.append(chunk, static_cast<qsizetype>(sizeof chunk - zs.avail_out));
    }
    inflateEnd(&zs);
    // Z_STREAM_END is reached only after the Adler-32 checksum at the end of the stream has
    // matched, so partial output is never handed back.
    return status == Z_STREAM_END ? out : QByteArray();
}

// Picks whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c. Ties go to
// a, then b, and this order must match the one the encoder used. For a = 50, b = 70, c = 40 the
// estimate is 80, the distances are 30, 10 and 40, and the result is 70.
int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// Undoes the PNG row filters (what /Predictor 15 asks of a PDF reader): 8-bit RGB rows.
QImage unfilter_rgb(const QByteArray &filtered, int width, int height)
{
    // Filters look back by whole pixels, so the left neighbour of a byte is 3 bytes earlier and
    // has the same colour.
    const int bpp = 3;
    const int row_bytes = width * bpp;
    // Each row has one filter byte before its pixels: 1400 x 1980 needs 4201 * 1980 = 8317980
    // bytes. The empty array from a failed inflate ends here too, as a null image.
    if (filtered.size() != qsizetype(row_bytes + 1) * height)
        return {};
    QImage image(width, height, QImage::Format_RGB888);
    // The row above the first one counts as zeros, so Up on row 0 leaves the bytes as they are.
    QByteArray previous(row_bytes, '\0');
    for (int y = 0; y < height; ++y) {
        const auto *in = reinterpret_cast<const uchar *>(filtered.constData())
            + qsizetype(y) * (row_bytes + 1);
        const int type = in[0];
        ++in;
        uchar *out = image.scanLine(y);
        // Fetched anew for each row, since the assignment at the end of the loop replaces the
        // array's storage.
        const auto *up = reinterpret_cast<const uchar *>(previous.constData());
        for (int i = 0; i < row_bytes; ++i) {
            // The left neighbour comes from out, not in: prediction works on bytes already
            // restored, so the row must be decoded from left to right. The first pixel has no left
            // neighbour and uses 0.
            const int a = i >= bpp ? out[i - bpp] : 0;
            const int b = up[i];
            const int c = i >= bpp ? up[i - bpp] : 0;
            int predicted = 0;
            switch (type) {
            case 0:
                predicted = 0;
                break;
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                // The sum is taken as int, so it does not wrap at 255 before it is halved.
                predicted = (a + b) / 2;
                break;
            case 4:
                predicted = paeth(a, b, c);
                break;
            default:
                // An unknown filter type gives up the whole image, so the caller's pixel
                // comparison fails instead of passing on a partly decoded picture.
                return {};
            }
            // The sum is kept modulo 256, which reverses the encoder's wrapped subtraction: a
            // stored 10 with a prediction of 250 gives 260, kept as 4.
            out[i] = uchar(in[i] + predicted);
        }
        // Only row_bytes are copied, because QImage may pad its scan lines to a multiple of four
        // bytes.
        previous = QByteArray(reinterpret_cast<const char *>(out), row_bytes);
    }
    return image;
}

// Gives a visible marker for an absent key, so a failed comparison shows that the key is missing
// and not just empty.
std::string entry(const std::map<std::string, std::string> &map, const std::string &key)
{
    const auto it = map.find(key);
    return it == map.end() ? std::string("<missing>") : it->second;
}

// The page's content stream as text.
QByteArray page_content(const QString &pdf_path)
{
    // qpdf reports a file it cannot open or parse by throwing, and front() needs at least one
    // page, so this helper is for PDFs that were already written successfully.
    QPDF doc;
    doc.processFile(pdf_path.toLocal8Bit().constData());
    QPDFPageObjectHelper page = QPDFPageDocumentHelper(doc).getAllPages().front();
    // getStreamData undoes the stream's filters, so the text can be compared whether or not the
    // writer compressed it.
    const auto content = page.getObjectHandle().getKey("/Contents").getStreamData();
    return QByteArray(
        reinterpret_cast<const char *>(content->getBuffer()), qsizetype(content->getSize()))
        .trimmed();
}

QByteArray read_file(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, the same as a file with no bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Saves encoded bytes through the program's own writer, as generation does.
OutputFileResult save_encoded(const QString &path, const Result<QByteArray> &bytes)
{
    // An encoding error returns before the path is touched, so a refused picture neither creates a
    // file nor changes an existing one.
    if (!bytes)
        return OutputFileResult::failure(bytes.error());
    const Status saved = save_file_atomically(path, *bytes);
    return saved ? OutputFileResult {} : OutputFileResult::failure(saved.error());
}

// The PDF made from a PNG file as written, saved beside it the way the window does.
OutputFileResult save_image_as_pdf(const QString &png_path, const QString &pdf_path)
{
    QFile file(png_path);
    if (!file.open(QIODevice::ReadOnly))
        return OutputFileResult::failure(file.errorString());
    // The encoder gets the file's bytes, not its path. A bad PNG therefore fails in encode_pdf,
    // and a missing one already at open.
    return save_encoded(pdf_path, encode_pdf(file.readAll()));
}

// Encodes and saves, as the window does.
template <typename Pixels> OutputFileResult write_png_rgb(const QString &path, const Pixels &pixels)
{
    // Overload resolution on Pixels picks the encoder's QImage or PixelRows entry point, so both
    // kinds of input share one saving path.
    return save_encoded(path, encode_png_rgb(pixels));
}

// The filter byte that starts each row of an inflated PNG stream.
std::vector<int> row_filters(const QByteArray &inflated, qsizetype row_bytes)
{
    // row_bytes has to include the filter byte itself, for example 901 for 300 RGB pixels; a
    // smaller step would land on pixel data.
    std::vector<int> filters;
    for (qsizetype at = 0; at < inflated.size(); at += row_bytes)
        filters.push_back(static_cast<uchar>(inflated[at]));
    return filters;
}

// The one page's single image as the PDF holds it.
struct PdfImage {
    // Null when the stream did not inflate or its size did not fit /Width and /Height.
    QImage pixels;
    // The stream's bytes still compressed, for comparison with the PNG's IDAT data.
    std::string raw;
    std::map<std::string, std::string> dict; // key -> unparsed value
    // Stays empty when /DecodeParms is absent or is not a single dictionary.
    std::map<std::string, std::string> parms;
    std::string media_box;
    int pages = 0;
    int images = 0;
};

// Collects what the tests compare about the first page and its image. With no page or no image it
// returns early, leaving the counts at the point reached and the later fields at their defaults,
// so tests should check the counts first.
PdfImage read_pdf_image(const QString &pdf_path)
{
    PdfImage result;
    QPDF pdf;
    pdf.processFile(pdf_path.toLocal8Bit().constData());
    const auto pages = QPDFPageDocumentHelper(pdf).getAllPages();
    result.pages = int(pages.size());
    if (pages.empty())
        return result;
    QPDFPageObjectHelper first = pages.front();
    QPDFObjectHandle page = first.getObjectHandle();
    result.media_box = page.getKey("/MediaBox").unparse();
    const auto images = first.getImages();
    result.images = int(images.size());
    if (images.empty())
        return result;
    QPDFObjectHandle image = images.begin()->second;
    // Values are kept in their PDF source form, so tests compare text such as "1400" or
    // "/DeviceRGB".
    for (const auto &key : image.getDict().getKeys())
        result.dict[key] = image.getDict().getKey(key).unparse();
    QPDFObjectHandle parms = image.getDict().getKey("/DecodeParms");
    if (parms.isDictionary())
        for (const auto &key : parms.getKeys())
            result.parms[key] = parms.getKey(key).unparse();
    // The raw form leaves /FlateDecode in place. Decoding here instead would lose the proof that
    // the PNG's own stream was reused.
    const auto raw = image.getRawStreamData();
    result.raw.assign(reinterpret_cast<const char *>(raw->getBuffer()), raw->getSize());
    const int width = int(image.getDict().getKey("/Width").getIntValue());
    const int height = int(image.getDict().getKey("/Height").getIntValue());
    // Inflating and unfiltering is done with the helpers above and the PDF's own /Width and
    // /Height, so wrong dimensions show up as a null image.
    result.pixels = unfilter_rgb(inflate_all(result.raw), width, height);
    return result;
}

} // namespace

// Qt Test calls the private slots in the order declared. A slot whose name ends in _data is not a
// test: it fills the table for the test of the same name, which then runs once per row.
class TestPngPdf : public QObject {
    Q_OBJECT

private slots:
    void png_keeps_colour_and_drops_alpha_data();
    void png_keeps_colour_and_drops_alpha();
    void png_holds_every_pixel_order_data();
    void png_holds_every_pixel_order();
    void png_write_failures_are_reported();
    void png_filters_each_row_by_its_content();
    void pdf_holds_the_png_as_one_full_page();
    void pdf_undoes_every_png_filter();
    void pdf_refuses_unusable_images_data();
    void pdf_refuses_unusable_images();
    void pdf_passes_qpdf_check();
    void pdf_renders_as_the_png();
};

void TestPngPdf::png_keeps_colour_and_drops_alpha_data()
{
    // Enum values travel through the table as int and are cast back in the test, which spares
    // registering them as a type.
    QTest::addColumn<int>("format");
    QTest::newRow("rgba bytes") << int(QImage::Format_RGBA8888);
    QTest::newRow("argb32 words") << int(QImage::Format_ARGB32);
    QTest::newRow("rgb bytes") << int(QImage::Format_RGB888);
    QTest::newRow("premultiplied, converted") << int(QImage::Format_ARGB32_Premultiplied);
}

void TestPngPdf::png_keeps_colour_and_drops_alpha()
{
    QFETCH(int, format);
    QTemporaryDir dir;
    // The colour formulas stay within 0 to 255: at most 36 * 7 = 252 for red, 4 * 50 = 200 for
    // green, and at least 255 - 36 * 3 = 147 for blue. The odd width gives 111-byte RGB rows,
    // which QImage pads to 112.
    QImage source(37, 5, QImage::Format_RGBA8888);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixelColor(x, y, QColor(x * 7, y * 50, 255 - x * 3));
    // Transparent or half-transparent pixels keep their colour: alpha is simply dropped.
    const bool keeps_straight_colour
        = format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB888;
    // Premultiplied storage scales colour by alpha, so a pixel with alpha 0 would lose its colour
    // before the encoder saw it. Such pixels are set only for formats that keep the colour apart.
    if (keeps_straight_colour) {
        source.setPixelColor(3, 2, QColor(200, 100, 50, 0));
        source.setPixelColor(4, 2, QColor(10, 220, 130, 128));
    }
    const QImage input = source.convertToFormat(QImage::Format(format));
    const QString path = dir.filePath(QStringLiteral("page.png"));
    const OutputFileResult written = write_png_rgb(path, input);
    QVERIFY2(written.ok(), qPrintable(written.error));

    const QImage back(path);
    QCOMPARE(back.size(), source.size());
    QVERIFY(!back.hasAlphaChannel());
    QCOMPARE(back.format(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            // The expected colour comes from the source picture with its alpha left out, so the
            // two transparent pixels must come back opaque with their full colour.
            const QColor want = source.pixelColor(x, y);
            QCOMPARE(back.pixelColor(x, y), QColor(want.red(), want.green(), want.blue()));
        }
    // The header chunk comes first: 8 signature bytes, 8 of length and type, then 4 each for width
    // and height, which puts the bit depth at offset 24 and the colour type at 25.
    const QByteArray bytes = read_file(path);
    QCOMPARE(bytes[25], char(2)); // colour type: RGB
    QCOMPARE(bytes[24], char(8)); // bit depth
}

void TestPngPdf::png_holds_every_pixel_order_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    const std::pair<const char *, PixelOrder> orders[] = { { "rgba", PixelOrder::rgba },
        { "bgra", PixelOrder::bgra }, { "argb", PixelOrder::argb }, { "rgb", PixelOrder::rgb } };
    for (const auto &[name, order] : orders) {
        // Up to three pixels: rows too short for the word-at-a-time path, or just long enough;
        // fifteen: one step of eight pixels after the first four, and a tail.
        for (int width : { 1, 2, 3, 15, 37 })
            QTest::addRow("%s, %d wide", name, width) << int(order) << width << 7;
        // Over a megabyte of rows: many steps of filtering and deflating into one stream.
        QTest::addRow("%s, in steps", name) << int(order) << 301 << 1200;
    }
}

void TestPngPdf::png_holds_every_pixel_order()
{
    QFETCH(int, order);
    QFETCH(int, width);
    QFETCH(int, height);
    const auto pixel_order = PixelOrder(order);
    const int channels = pixel_order == PixelOrder::rgb ? 3 : 4;
    // Padded rows, as QImage's often are.
    const qsizetype stride = qsizetype(width) * channels + 5;
    // Padding and alpha bytes get noise too. An encoder that read them as colour would produce a
    // visible mismatch instead of harmless zeros.
    QByteArray bytes(stride * height, Qt::Uninitialized);
    quint32 seed = 2024;
    for (char &b : bytes) {
        seed = seed * 1103515245u + 12345u;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        b = char(seed >> 24);
    }
    // Every third row repeats the one above, as most rows of a page do.
    for (int y = 1; y < height; y += 3)
        std::memcpy(
            bytes.data() + y * stride, bytes.constData() + (y - 1) * stride, std::size_t(stride));
    const PixelRows rows { reinterpret_cast<const std::uint8_t *>(bytes.constData()), width, height,
        stride, pixel_order };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.png"));
    const OutputFileResult written = write_png_rgb(path, rows);
    QVERIFY2(written.ok(), qPrintable(written.error));

    // One zlib stream whose checksum holds (inflate checks it), one filtered row per image row.
    const QByteArray file = read_file(path);
    // For 37 x 7 this is (111 + 1) * 7 = 784 bytes. A bad checksum or a cut stream inflates to
    // nothing and fails here.
    QCOMPARE(inflate_all(png_idat(file).toStdString()).size(), qsizetype(width * 3 + 1) * height);
    // The vector kernels give the very bytes of the plain ones.
    const Result<QByteArray> portable = encode_png_rgb_portable(rows);
    QVERIFY(portable.ok());
    QCOMPARE(*portable, file);
    const QImage back(path);
    QCOMPARE(back.size(), QSize(width, height));
    // These are byte offsets within one input pixel: bgra has red at 2 and blue at 0, argb starts
    // with alpha and so has 1, 2, 3.
    const int red = pixel_order == PixelOrder::bgra ? 2 : pixel_order == PixelOrder::argb ? 1 : 0;
    const int green = pixel_order == PixelOrder::argb ? 2 : 1;
    const int blue = pixel_order == PixelOrder::bgra ? 0 : pixel_order == PixelOrder::argb ? 3 : 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto *p
                = reinterpret_cast<const uchar *>(bytes.constData()) + y * stride + x * channels;
            // qRgb sets alpha to 255, which is also what pixel() returns for an image without
            // alpha, so whole values can be compared.
            if (back.pixel(x, y) != qRgb(p[red], p[green], p[blue]))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) differs").arg(x).arg(y)));
        }
}

void TestPngPdf::png_write_failures_are_reported()
{
    QTemporaryDir dir;
    const QImage page = sample_page();
    const OutputFileResult missing_folder
        = write_png_rgb(dir.filePath(QStringLiteral("no/such/folder/page.png")), page);
    QVERIFY(!missing_folder.ok());
    QVERIFY(!missing_folder.error.isEmpty());

    // A null image has to be refused before any file is created, which the next two checks
    // establish.
    const OutputFileResult empty = write_png_rgb(dir.filePath(QStringLiteral("e.png")), QImage());
    QVERIFY(!empty.ok());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("e.png"))));

    // A failing write leaves an earlier file of that name as it was.
    const QString existing = dir.filePath(QStringLiteral("keep.png"));
    QVERIFY(write_file(existing, "earlier"));
    // The stride of 3 bytes is far below the 1400 * 4 = 5600 that one rgba row takes, so these
    // rows cannot be valid.
    const PixelRows broken { page.constBits(), page.width(), page.height(), 3, PixelOrder::rgba };
    QVERIFY(!write_png_rgb(existing, broken).ok());
    QCOMPARE(read_file(existing), QByteArray("earlier"));

    // The encoder's own refusal (wider than PNG readers accept) comes back as a reason too.
    const int too_wide = 2'000'000;
    // Pointer, stride and size agree here, leaving the width as the only thing to object to. The
    // array must outlive the PixelRows below, which is given a bare pointer into it.
    const QByteArray row(qsizetype(too_wide) * 4, '\x7f');
    const PixelRows wide { reinterpret_cast<const std::uint8_t *>(row.constData()), too_wide, 1,
        row.size(), PixelOrder::rgba };
    const OutputFileResult refused = write_png_rgb(existing, wide);
    QVERIFY(!refused.ok());
    // The prefix alone has 32 characters, so a length above 35 demands at least four characters of
    // actual reason after it.
    QVERIFY2(refused.error.startsWith(QStringLiteral("Could not encode the PNG image: "))
            && refused.error.size() > 35,
        qPrintable(refused.error));
    QCOMPARE(read_file(existing), QByteArray("earlier"));
}

void TestPngPdf::png_filters_each_row_by_its_content()
{
    // Rows that repeat the one above suit Up; a flat row or a smooth ramp along the row, below a
    // different row or none, suits Sub.
    QImage image(300, 6, QImage::Format_RGB888);
    image.fill(QColor(250, 250, 250));
    // Along row 3 the colours step by 1, 2 and 0, and the wrap from 255 to 0 is still a step of 1
    // modulo 256. Row 4 is the same ramp raised by 9, 9 and 10, so Sub leaves smaller differences
    // there than Up does.
    for (int x = 0; x < image.width(); ++x) {
        image.setPixelColor(x, 3, QColor(x % 256, (2 * x) % 256, 40));
        image.setPixelColor(x, 4, QColor((x + 9) % 256, (2 * x + 9) % 256, 50));
    }
    const Result<QByteArray> first = encode_png_rgb(image);
    QVERIFY2(first.ok(), qPrintable(first.error()));
    const Result<QByteArray> again = encode_png_rgb(image);
    QVERIFY(again.ok());
    QCOMPARE(*again, *first); // the same pixels always give the same file

    const QByteArray inflated = inflate_all(png_idat(*first).toStdString());
    const std::vector<int> filters = row_filters(inflated, 300 * 3 + 1);
    // Filter 1 is Sub and 2 is Up. Row 0 is flat with nothing above, rows 1 and 2 repeat it, rows
    // 3 and 4 are the ramps, and row 5 is flat again but below a ramp.
    QCOMPARE(filters, (std::vector<int> { 1, 2, 2, 1, 1, 1 }));
    QCOMPARE(QImage::fromData(*first).convertToFormat(QImage::Format_RGB888), image);
}

void TestPngPdf::pdf_holds_the_png_as_one_full_page()
{
    QTemporaryDir dir;
    const QImage page = sample_page();
    const QString png_path = dir.filePath(QStringLiteral("receipt.png"));
    const QString pdf_path = dir.filePath(QStringLiteral("receipt.pdf"));
    QVERIFY(write_png_rgb(png_path, page).ok());
    const OutputFileResult made = save_image_as_pdf(png_path, pdf_path);
    QVERIFY2(made.ok(), qPrintable(made.error));

    const PdfImage pdf = read_pdf_image(pdf_path);
    QCOMPARE(pdf.pages, 1);
    // A4 in points: 210 mm / 25.4 * 72 = 595.2756 and 297 mm / 25.4 * 72 = 841.8898.
    QCOMPARE(pdf.media_box, std::string("[ 0 0 595.2756 841.8898 ]"));
    QCOMPARE(pdf.images, 1);
    QCOMPARE(entry(pdf.dict, "/Width"), std::string("1400"));
    QCOMPARE(entry(pdf.dict, "/Height"), std::string("1980"));
    QCOMPARE(entry(pdf.dict, "/ColorSpace"), std::string("/DeviceRGB"));
    QCOMPARE(entry(pdf.dict, "/BitsPerComponent"), std::string("8"));
    QCOMPARE(entry(pdf.dict, "/Filter"), std::string("/FlateDecode"));
    // Predictor 15 tells the reader that every row starts with its own PNG filter byte. /Colors,
    // /BitsPerComponent and /Columns give it the row length, 1400 * 3 bytes plus that one; without
    // them the reader would assume other defaults and garble the picture.
    QCOMPARE(entry(pdf.parms, "/Predictor"), std::string("15"));
    QCOMPARE(entry(pdf.parms, "/Colors"), std::string("3"));
    QCOMPARE(entry(pdf.parms, "/BitsPerComponent"), std::string("8"));
    QCOMPARE(entry(pdf.parms, "/Columns"), std::string("1400"));
    // Made from the PNG as written: its own compressed stream, not a second compression.
    QVERIFY(pdf.raw == png_idat(read_file(png_path)).toStdString());
    QCOMPARE(pdf.pixels, page.convertToFormat(QImage::Format_RGB888));

    // The image covers the page from corner to corner.
    QCOMPARE(
        page_content(pdf_path), QByteArray("q 595.2756 0 0 841.8898 0.0000 0.0000 cm /Im0 Do Q"));
}

void TestPngPdf::pdf_undoes_every_png_filter()
{
    // Qt's own PNG writer chooses filters per row; the PDF must still show the same pixels.
    QTemporaryDir dir;
    // Dropping the alpha channel first makes Qt write an RGB file, as a PNG with transparency is
    // refused. It also matches the format read_pdf_image returns.
    const QImage page = sample_page().convertToFormat(QImage::Format_RGB888);
    const QString png_path = dir.filePath(QStringLiteral("qt.png"));
    const QString pdf_path = dir.filePath(QStringLiteral("qt.pdf"));
    QVERIFY(page.save(png_path, "PNG"));
    QVERIFY(save_image_as_pdf(png_path, pdf_path).ok());
    QCOMPARE(read_pdf_image(pdf_path).pixels, page);

    // A picture of other proportions is centred: here a wide one, with bands above and below.
    const QImage wide = page.copy(0, 0, 1400, 700);
    QVERIFY(wide.save(png_path, "PNG"));
    // Both files are replaced under the same names. The remaining height is split evenly,
    // (841.8898 - 297.6378) / 2 = 272.1260, and this is the vertical offset in the cm matrix.
    QVERIFY(save_image_as_pdf(png_path, pdf_path).ok());
    // 595.2756 / 1400 points per pixel; 700 rows are 297.6378 high, centred on 841.8898.
    QCOMPARE(
        page_content(pdf_path), QByteArray("q 595.2756 0 0 297.6378 0.0000 272.1260 cm /Im0 Do Q"));
}

void TestPngPdf::pdf_refuses_unusable_images_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << QStringLiteral("missing");
    QTest::newRow("not a PNG") << QStringLiteral("text");
    QTest::newRow("cut short") << QStringLiteral("truncated");
    QTest::newRow("damaged pixel data") << QStringLiteral("crc");
    QTest::newRow("with transparency") << QStringLiteral("rgba");
    QTest::newRow("pdf folder missing") << QStringLiteral("no_folder");
}

void TestPngPdf::pdf_refuses_unusable_images()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString png_path = dir.filePath(QStringLiteral("in.png"));
    QString pdf_path = dir.filePath(QStringLiteral("out.pdf"));
    QImage small(40, 30, QImage::Format_RGB888);
    small.fill(QColor(10, 20, 30));
    // Every case starts from a valid PNG and then spoils one thing, so a refusal can be put down
    // to that one change.
    QVERIFY(write_png_rgb(png_path, small).ok());
    QByteArray bytes = read_file(png_path);

    if (kind == QLatin1String("missing")) {
        QFile::remove(png_path);
    } else if (kind == QLatin1String("text")) {
        QVERIFY(write_file(png_path, "hello, not a picture"));
    } else if (kind == QLatin1String("truncated")) {
        // Twenty bytes take away the 12-byte IEND chunk and the 8 bytes before it.
        QVERIFY(write_file(png_path, bytes.left(bytes.size() - 20)));
    } else if (kind == QLatin1String("crc")) {
        const qsizetype idat = bytes.indexOf("IDAT");
        // The chunk data starts 4 bytes after the type's position, so +6 is its third byte, just
        // past the 2-byte zlib header. XOR with a non-zero value is certain to change it, and the
        // chunk's CRC no longer matches.
        bytes[idat + 6] = char(bytes[idat + 6] ^ 0x5a);
        QVERIFY(write_file(png_path, bytes));
    } else if (kind == QLatin1String("rgba")) {
        QImage alpha(40, 30, QImage::Format_ARGB32);
        alpha.fill(QColor(10, 20, 30, 100));
        QVERIFY(alpha.save(png_path, "PNG"));
    } else if (kind == QLatin1String("no_folder")) {
        // The PNG stays valid here, so encoding can succeed and the failure comes from saving.
        pdf_path = dir.filePath(QStringLiteral("gone/out.pdf"));
    }

    const OutputFileResult made = save_image_as_pdf(png_path, pdf_path);
    QVERIFY(!made.ok());
    QVERIFY(!made.error.isEmpty());
    // A refusal must not leave a partial PDF behind.
    QVERIFY(!QFile::exists(pdf_path));
}

void TestPngPdf::pdf_passes_qpdf_check()
{
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    if (qpdf.isEmpty())
        QSKIP("qpdf is not installed");
    QTemporaryDir dir;
    const QString png_path = dir.filePath(QStringLiteral("receipt.png"));
    const QString pdf_path = dir.filePath(QStringLiteral("receipt.pdf"));
    QVERIFY(write_png_rgb(png_path, sample_page()).ok());
    QVERIFY(save_image_as_pdf(png_path, pdf_path).ok());
    QProcess check;
    check.start(qpdf, { QStringLiteral("--check"), pdf_path });
    QVERIFY(check.waitForFinished(30000));
    // Both streams are joined so that a failure message shows everything the tool printed.
    const QByteArray output = check.readAllStandardOutput() + check.readAllStandardError();
    QVERIFY2(
        check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, output.constData());
    // Besides the exit code the test relies on this exact wording, so a qpdf that phrases its
    // verdict differently fails here even for a good file.
    QVERIFY2(output.contains("No syntax or stream encoding errors"), output.constData());
}

void TestPngPdf::pdf_renders_as_the_png()
{
    // A PDF viewer's picture of the page at 1400 x 1980 is the PNG, pixel for pixel.
    const QString renderer = QStandardPaths::findExecutable(QStringLiteral("pdftocairo"));
    if (renderer.isEmpty())
        QSKIP("pdftocairo is not installed");
    QTemporaryDir dir;
    const QString png_path = dir.filePath(QStringLiteral("receipt.png"));
    const QString pdf_path = dir.filePath(QStringLiteral("receipt.pdf"));
    const QImage page = sample_page();
    QVERIFY(write_png_rgb(png_path, page).ok());
    QVERIFY(save_image_as_pdf(png_path, pdf_path).ok());
    QProcess render;
    // With -singlefile no page number is added to the output name, so the result is rendered.png.
    // The two scale options ask for one output pixel per image pixel, which makes an exact
    // comparison possible.
    render.start(renderer,
        { QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-scale-to-x"),
            QStringLiteral("1400"), QStringLiteral("-scale-to-y"), QStringLiteral("1980"), pdf_path,
            dir.filePath(QStringLiteral("rendered")) });
    QVERIFY(render.waitForFinished(60000));
    QCOMPARE(render.exitCode(), 0);
    const QImage rendered(dir.filePath(QStringLiteral("rendered.png")));
    // This has to hold before the loop below, which uses the rendered picture's width and height
    // to index rows of both images.
    QCOMPARE(rendered.size(), page.size());
    // Pixels only: the renderer tags its PNG with a colour space, which the page does not carry.
    const QImage a = rendered.convertToFormat(QImage::Format_RGB888);
    const QImage b = page.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < a.height(); ++y) {
        // Only the 3 bytes per pixel are compared, leaving out any padding at the end of a scan
        // line.
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 3) != 0)
            QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(y)));
    }
}

// Starts the tests with a QCoreApplication, so no display is needed; QImage works without one. The
// moc include after it is required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPngPdf)
#include "test_png_pdf.moc"
