// The PDF's invisible text layer, metadata and attached files, checked with the tools other
// programs read PDFs with (poppler's pdftotext, pdfinfo, pdfdetach, pdftocairo and qpdf), each
// test skipping when its tool is not installed.
//
// Pages are set in Liberation Sans, copied into the test's working folder as arial.ttf /
// arialbd.ttf with the font folders emptied, as for the golden pages.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cmath>

#include "render/font.h"
#include "render/pdf_writer.h"
#include "render/png_writer.h"
#include "render/receipt_page.h"
#include "render/text.h"
#include "support_fonts.h"
#include "support_logo_files.h"

// Draws receipt forms, wraps each page's PNG in a PDF together with the texts recorded while
// drawing, and reads the PDF back to compare it with that same drawing. make_pdf does the drawing
// and encoding, SavedPdf puts the result on disk for the tools, and drawn_words works out the
// words and boxes the tools should report. The tests share one working folder with the page fonts,
// entered in initTestCase and left in cleanupTestCase, so a test that changes the current folder
// has to change it back. The metatype lets whole forms be a test table's column.
Q_DECLARE_METATYPE(ReceiptPageData)

namespace {

constexpr double kPixelsPerPoint = 1400.0 / 595.2756;

// The form with the most blocks filled in; the other two builders start from it and change fields,
// so an edit here reaches their pages too.
ReceiptPageData naira_invoice()
{
    ReceiptPageData data;
    data.style = get_template_style(QStringLiteral("Classic Blue"));
    data.business_name = QStringLiteral("Adaeze Fabrics & Tailoring");
    data.tagline = QStringLiteral("Quality you can wear");
    data.address = QStringLiteral("12 Broad Street, Lagos Island, Lagos");
    data.email = QStringLiteral("hello@adaeze.ng");
    data.phone = QStringLiteral("+234 803 000 1111");
    data.tin = QStringLiteral("12345678-0001");
    data.currency_symbol = QStringLiteral("\u20a6");
    data.minor_symbol = QStringLiteral("K");
    data.document_type = QStringLiteral("INVOICE");
    data.customer_name = QStringLiteral("Ada Okafor");
    data.document_number = QStringLiteral("INV-0001");
    data.day = QStringLiteral("05");
    data.month = QStringLiteral("03");
    data.year = QStringLiteral("2025");
    data.items = { { QStringLiteral("2"), QStringLiteral("ankara fabric 6 YARDS"),
                       QStringLiteral("1,500"), QStringLiteral("3,000.00") },
        { QStringLiteral("3"), QStringLiteral("thread spools"), QStringLiteral("0.333"),
            QStringLiteral("1.00") } };
    data.note_lines = { QStringLiteral("Goods once sold are not returnable.") };
    // The figures agree with each other: 3,000 + 1 = 3,001, 7.5% of that is 225.075, and the sum
    // is 3,226.075.
    data.subtotal = 3001.0;
    data.vat_amount = 225.075;
    data.gross_total = 3226.075;
    data.vat_percent = 7.5;
    data.show_payment_details = true;
    data.account_name = QStringLiteral("Adaeze Fabrics Ltd");
    data.account_number = QStringLiteral("0123456789");
    data.bank_name = QStringLiteral("First Bank");
    data.amount_in_words
        = QStringLiteral("Three Thousand Two Hundred Twenty-Six Naira, Seven Kobo Only");
    return data;
}

// Accented names and the cedi sign, two lines of words and a tall business name.
ReceiptPageData cedi_receipt()
{
    // Fields not set below keep the naira invoice's values, such as the address, the notes and the
    // payment details.
    ReceiptPageData data = naira_invoice();
    data.style = get_template_style(QStringLiteral("Premium Corporate"));
    data.business_name = QStringLiteral("Café Zoë Ñandú");
    data.business_header_line = QStringLiteral("Pâtisserie & Crème Brûlée");
    data.currency_symbol = QStringLiteral("GH\u20b5");
    data.minor_symbol = QStringLiteral("p");
    data.document_type = QStringLiteral("SALES RECEIPT");
    data.customer_name = QStringLiteral("Kwame Mensah-Adjéi");
    data.document_number = QStringLiteral("SAL-0042");
    data.items = { { QStringLiteral("1"),
        QStringLiteral("a very long description of pastries that wraps onto its second line "
                       "because it will not fit one"),
        QStringLiteral("45"), QStringLiteral("45.00") } };
    data.vat_amount = 0;
    data.amount_in_words = QStringLiteral("Forty-Five Cedis Only");
    return data;
}

// Takes the optional header lines, the notes and the payment block out of the invoice, leaving
// short names and one item.
ReceiptPageData minimal_receipt()
{
    ReceiptPageData data = naira_invoice();
    data.tagline.clear();
    data.address.clear();
    data.email.clear();
    data.phone.clear();
    data.tin.clear();
    data.note_lines.clear();
    data.show_payment_details = false;
    data.business_name = QStringLiteral("Bola");
    data.customer_name = QStringLiteral("Tunde");
    data.document_type = QStringLiteral("RECEIPT");
    // Only the description is filled in, so the layer is also tried on a row with empty cells.
    data.items = { { QString(), QStringLiteral("Consultation"), QString(), QString() } };
    data.vat_amount = 0;
    return data;
}

// Sets the name and the bytes only; the type and relationship that metadata_reads_back() looks for
// in the PDF are not given here.
PdfAttachment attachment(const QString &name, const QByteArray &bytes)
{
    PdfAttachment file;
    file.name = name;
    file.bytes = bytes;
    return file;
}

// Holds a word as drawn or as read back by pdftotext, in the same units so the two can be
// compared; y grows downwards, so top is less than bottom.
struct Word {
    QString text;
    double left, top, right, bottom; // page pixels
};

// The words of the drawn lines with the boxes they were drawn in: from the pen's start of the
// first letter to the end of the last advance, and from the ascender line to the descender.
QList<Word> drawn_words(const std::vector<DrawnText> &texts)
{
    QList<Word> words;
    for (const DrawnText &text : texts) {
        // The pen starts again at each drawn line's x, so a word cannot run on from one line to
        // the next. For a line at x = 100 with "a b" and advances of 20, 10 and 22, the boxes run
        // from 100 to 120 and from 130 to 152.
        int pen = text.x;
        Word word { {}, 0, 0, 0, 0 };
        // Closes the current word if it has letters. A run of spaces, such as the three between
        // email and phone, therefore adds no empty words.
        const auto finish = [&] {
            if (!word.text.isEmpty())
                words << word;
            word.text.clear();
        };
        // Goes by whole code points, so a character outside the basic plane, such as an emoji, is
        // looked up as one glyph and not as two surrogates.
        for (const char32_t c : text.text.toStdU32String()) {
            const int advance = text.font.glyph(c).advance;
            if (c == U' ') {
                finish();
            } else {
                // The first letter fixes the left edge and the height; later letters only move the
                // right edge.
                if (word.text.isEmpty()) {
                    word.left = pen;
                    word.top = text.y;
                    word.bottom = text.y + text.font.ascender() + text.font.descender();
                }
                word.text += QString::fromUcs4(&c, 1);
                word.right = pen + advance;
            }
            // Spaces move the pen too, or each word after the first would be placed too far left.
            pen += advance;
        }
        // The last word of a line has no space after it to close it.
        finish();
    }
    return words;
}

// Gives an empty string when the program is not on the PATH, which the tests take as the sign to
// skip.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// Returns standard output followed by standard error, so a tool's complaints can be searched for
// and shown along with its results.
QByteArray run(const QString &program, const QStringList &arguments, int *exit_code = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    // When the program cannot start or takes over a minute, the result is empty and exit_code is
    // left as it was. Callers therefore set it to -1 beforehand, so that this reads as a failure.
    if (!process.waitForFinished(60000))
        return {};
    // A crash is reported as -1, since the exit code means nothing then.
    if (exit_code)
        *exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput() + process.readAllStandardError();
}

// An encoding failure becomes empty bytes instead of an error.
QByteArray png_bytes_of(const Canvas &page)
{
    const Result<QByteArray> png = encode_png_rgb(page.image());
    return png ? *png : QByteArray();
}

// Keeps one drawing's pixels, recorded texts, PNG and PDF together, so a test compares the PDF
// with the very page it was made from. An empty pdf means that encoding failed.
struct MadePdf {
    QImage pixels;
    std::vector<DrawnText> texts;
    QByteArray png;
    QByteArray pdf;
};

// Callers choose the metadata and attachments; any texts they pass are replaced by those of the
// page drawn here. As contents is taken by value, the caller's own copy keeps its texts as they
// were.
MadePdf make_pdf(const ReceiptPageData &data, PdfContents contents = {})
{
    MadePdf made;
    // Drawing has to come first: it fills made.texts, which the PDF's layer is built from.
    const Canvas page = draw_page_with_logo_file(data, &made.texts);
    made.pixels = page.to_rgb();
    made.png = png_bytes_of(page);
    contents.texts = made.texts;
    const Result<QByteArray> pdf = encode_pdf(made.png, contents);
    made.pdf = pdf ? *pdf : QByteArray();
    return made;
}

// Returns the path, or an empty string if the file could not be opened or written in full. The
// file is closed on return, so its bytes are on disk before a tool opens it.
QString save(const QTemporaryDir &dir, const QByteArray &bytes, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// A made PDF in a folder of its own, for the tools to read.
struct SavedPdf {
    // The folder is deleted along with this object, so it has to live until the last tool has read
    // from it.
    explicit SavedPdf(const ReceiptPageData &data, PdfContents contents = {})
        : made(make_pdf(data, std::move(contents)))
        , path(save(dir, made.pdf, QStringLiteral("page.pdf")))
    {
    }
    // Members are initialised in the order they are declared, and path is made from dir and made,
    // so it has to stay last.
    QTemporaryDir dir;
    MadePdf made;
    QString path;
};

// The words pdftotext reads, in the content's order (-raw), which is the page's reading order.
QStringList raw_words(const QString &pdftotext, const QString &path)
{
    int code = -1;
    // The final "-" sends the text to standard output. Since run() adds standard error, a warning
    // from the tool would show up as extra words and fail the comparison.
    const QString text = QString::fromUtf8(run(pdftotext,
        { QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
            QStringLiteral("-") },
        &code));
    // A word no page contains, so the comparison fails with the cause in its message.
    if (code != 0)
        return { QStringLiteral("<pdftotext failed>") };
    // The pattern also takes in the form feed pdftotext puts after a page, which would otherwise
    // stick to a word.
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The expected counterpart of raw_words(): the same splitting at spaces, in the order the page
// drew its lines.
QStringList words_of(const std::vector<DrawnText> &texts)
{
    QStringList words;
    for (const Word &word : drawn_words(texts))
        words << word.text;
    return words;
}

} // namespace

// Four of the checks run over the same three forms through golden_forms(); the rest build the one
// page they need.
class TestPdfTextLayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void recording_texts_changes_no_pixel();
    void layer_reads_back_every_text_in_order_data() { golden_forms(); }
    void layer_reads_back_every_text_in_order();
    void word_boxes_lie_on_the_drawn_words_data() { golden_forms(); }
    void word_boxes_lie_on_the_drawn_words();
    void pdf_still_shows_the_png_pixels_data() { golden_forms(); }
    void pdf_still_shows_the_png_pixels();
    void pdf_passes_qpdf_check_data() { golden_forms(); }
    void pdf_passes_qpdf_check();
    void characters_without_a_glyph_are_left_out();
    void built_in_font_is_laid_too();
    void layer_stays_small();
    void metadata_reads_back();
    void built_ahead_gives_the_same_pdf_data();
    void built_ahead_gives_the_same_pdf();
    void pdf_dates_carry_the_offset_data();
    void pdf_dates_carry_the_offset();
    void attachment_round_trip();
    void attachments_are_decoded_up_to_a_limit_data();
    void attachments_are_decoded_up_to_a_limit();
    void unreadable_attachments_give_a_reason_data();
    void unreadable_attachments_give_a_reason();

private:
    // Not a slot, because Qt Test would run a private slot of this name as a test of its own.
    static void golden_forms();
    // Stays the current folder while the tests run, as the page fonts are found there.
    QTemporaryDir work_;
    QString old_cwd_;
};

void TestPdfTextLayer::initTestCase()
{
    // A failure in this function makes Qt Test leave out all the tests, which would otherwise be
    // set in the wrong fonts.
    QVERIFY(work_.isValid());
    // Taken before the fonts are set up, so that cleanupTestCase() can return to the folder the
    // program started in.
    old_cwd_ = QDir::currentPath();
    QVERIFY(use_page_fonts_in(work_.path()));
}

void TestPdfTextLayer::cleanupTestCase()
{
    // Leaves the working folder before it is deleted along with the test object; some systems
    // refuse to delete a current folder.
    QDir::setCurrent(old_cwd_);
    restore_system_font_folders();
}

void TestPdfTextLayer::recording_texts_changes_no_pixel()
{
    const ReceiptPageData data = naira_invoice();
    std::vector<DrawnText> texts;
    const PageLogos logos = prepare_page_logos_file(data.logo_path);
    // The first drawing records its texts and the second does not; their pictures have to be
    // equal.
    QCOMPARE(
        draw_receipt_page(data, logos, &texts).image(), draw_page_with_logo_file(data).image());

    // Every kind of text the page draws is reported, once per drawn line.
    QStringList lines;
    for (const DrawnText &text : texts)
        lines << text.text;
    // The strings are as drawn, not as given: "ankara fabric 6 YARDS" gets its capitals, 3,000.00
    // is split into "3,000" and "00", and the total 3226.075 appears as "3,226" and "07".
    for (const char *expected : { "Adaeze Fabrics & Tailoring", "Quality you can wear",
             "BUSINESS SERVICES AND PROFESSIONAL SOLUTIONS", "12 Broad Street, Lagos Island, Lagos",
             "hello@adaeze.ng   +234 803 000 1111", "TIN: 12345678-0001", "INVOICE", "Name",
             "Ada Okafor", "No: INV-0001", "INVOICE DATE", "Date", "Month", "Year", "05", "03",
             "2025", "QTY", "DESCRIPTION OF GOODS", "RATE", "AMOUNT", "\u20a6", "K", "2",
             "Ankara Fabric 6 YARDS", "1,500", "3,000", "00", "NOTES / TERMS",
             "Goods once sold are not returnable.", "TOTAL \u20a6", "Add VAT 7.5%", "GROSS TOTAL",
             "3,226", "07", "PAYMENT DETAILS", "Account Name: Adaeze Fabrics Ltd",
             "Account Number: 0123456789", "Bank Name: First Bank", "Amount in words",
             "Three Thousand Two Hundred Twenty-Six Naira, Seven Kobo Only",
             "Customer's Signature" })
        QVERIFY2(
            lines.contains(QString::fromUtf8(expected)), qPrintable(lines.join(QLatin1Char('|'))));
    // Reading order: the header from the top, the signature last.
    QCOMPARE(lines.first(), QStringLiteral("Adaeze Fabrics & Tailoring"));
    QCOMPARE(lines.last(), QStringLiteral("Customer's Signature"));
    // A missing line would have index -1 and pass as the earlier one, but each of these was found
    // by the loop above.
    QVERIFY(lines.indexOf(QStringLiteral("Name")) < lines.indexOf(QStringLiteral("Ada Okafor")));
    QVERIFY(lines.indexOf(QStringLiteral("Date")) < lines.indexOf(QStringLiteral("Month")));
    QVERIFY(lines.indexOf(QStringLiteral("Month")) < lines.indexOf(QStringLiteral("05")));
}

// Fills the table for the four checks that name it as their data; the column has to be called
// "data", as they fetch it by that name.
void TestPdfTextLayer::golden_forms()
{
    QTest::addColumn<ReceiptPageData>("data");
    QTest::newRow("naira invoice with every block") << naira_invoice();
    QTest::newRow("cedi receipt with accented names") << cedi_receipt();
    QTest::newRow("minimal receipt") << minimal_receipt();
}

void TestPdfTextLayer::layer_reads_back_every_text_in_order()
{
    QFETCH(ReceiptPageData, data);
    const QString pdftotext = tool("pdftotext");
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    const SavedPdf saved(data);
    // Tells a failed encoding apart from a layer that reads back wrongly.
    QVERIFY(!saved.made.pdf.isEmpty());
    // Comparing whole lists checks the order as well as the words: a missing, extra or moved word
    // fails.
    QCOMPARE(raw_words(pdftotext, saved.path), words_of(saved.made.texts));
}

// Reads each word's box back with pdftotext and pairs it with the box that drawn_words() worked
// out from the font's advances.
void TestPdfTextLayer::word_boxes_lie_on_the_drawn_words()
{
    QFETCH(ReceiptPageData, data);
    const QString pdftotext = tool("pdftotext");
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    const SavedPdf saved(data);
    const MadePdf &made = saved.made;
    const QString &path = saved.path;
    // With -bbox the tool writes HTML with one element per word, its box given in points from the
    // page's top left corner.
    const QString html = QString::fromUtf8(run(pdftotext,
        { QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
            QStringLiteral("-") }));
    static const QRegularExpression word_pattern(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Word> read;
    for (const QRegularExpressionMatch &m : word_pattern.globalMatch(html)) {
        // The text is escaped as HTML, so the "&" of the business name arrives as "&amp;" and has
        // to be turned back before comparing.
        QString word = m.captured(5);
        word.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        // Turns points into page pixels: a left edge at 100 points becomes about 235.2.
        read << Word { word, m.captured(1).toDouble() * kPixelsPerPoint,
            m.captured(2).toDouble() * kPixelsPerPoint, m.captured(3).toDouble() * kPixelsPerPoint,
            m.captured(4).toDouble() * kPixelsPerPoint };
    }
    const QList<Word> drawn = drawn_words(made.texts);
    // Equal counts, with each read word used at most once below, mean that no word is left over on
    // either side.
    QCOMPARE(read.size(), drawn.size());
    // Each drawn word has its own read word of the same text within 3 page pixels on every side.
    QList<bool> used(read.size(), false);
    for (const Word &want : drawn) {
        bool found = false;
        for (qsizetype k = 0; k < read.size() && !found; ++k) {
            const Word &got = read[k];
            // The same text can stand in several places, as "Name:" does in the payment details,
            // so a read word already paired is passed over.
            if (used[k] || got.text != want.text)
                continue;
            // Three page pixels are about 1.3 points. The top and bottom are compared too, so the
            // layer's font heights have to match the drawn ones.
            if (std::abs(got.left - want.left) <= 3 && std::abs(got.right - want.right) <= 3
                && std::abs(got.top - want.top) <= 3 && std::abs(got.bottom - want.bottom) <= 3) {
                used[k] = true;
                found = true;
            }
        }
        QVERIFY2(found,
            qPrintable(QStringLiteral("%1 at %2,%3 - %4,%5 not read there")
                           .arg(want.text)
                           .arg(want.left)
                           .arg(want.top)
                           .arg(want.right)
                           .arg(want.bottom)));
    }
}

// Renders the PDF at the picture's own size and compares it row by row, so any mark left by the
// text layer, or any change to the picture, shows.
void TestPdfTextLayer::pdf_still_shows_the_png_pixels()
{
    QFETCH(ReceiptPageData, data);
    const QString renderer = tool("pdftocairo");
    if (renderer.isEmpty())
        QSKIP("pdftocairo is not installed");
    const SavedPdf saved(data);
    const MadePdf &made = saved.made;
    const QString &path = saved.path;
    int code = -1;
    // Scaling to 1400 by 1980 gives one output pixel per picture pixel. With -singlefile the tool
    // adds no page number, so the result is named rendered.png.
    run(renderer,
        { QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-scale-to-x"),
            QStringLiteral("1400"), QStringLiteral("-scale-to-y"), QStringLiteral("1980"), path,
            saved.dir.filePath(QStringLiteral("rendered")) },
        &code);
    QCOMPARE(code, 0);
    const QImage rendered = QImage(saved.dir.filePath(QStringLiteral("rendered.png")))
                                .convertToFormat(QImage::Format_RGB888);
    // Has to come before the loop, which reads rows of both pictures by the size of one. It also
    // catches a file that did not load, whose size is empty.
    QCOMPARE(rendered.size(), made.pixels.size());
    for (int y = 0; y < rendered.height(); ++y) {
        // Compares the 1400 * 3 = 4200 bytes of pixels in each row and leaves out any padding
        // after them.
        if (std::memcmp(rendered.constScanLine(y), made.pixels.constScanLine(y),
                std::size_t(rendered.width()) * 3)
            != 0)
            QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(y)));
    }
}

void TestPdfTextLayer::pdf_passes_qpdf_check()
{
    QFETCH(ReceiptPageData, data);
    const QString qpdf = tool("qpdf");
    if (qpdf.isEmpty())
        QSKIP("qpdf is not installed");
    // A title beyond ASCII and an attached file bring their objects into the checked PDF as well
    // as the text layer's.
    PdfContents contents;
    contents.metadata.title = QStringLiteral("INVOICE INV-0001 \u2013 Ada Okafor");
    contents.attachments.push_back(
        attachment(QStringLiteral("ledgerine-document.json"), QByteArray("{\"version\": 1}")));
    const SavedPdf saved(data, contents);
    const QString &path = saved.path;
    int code = -1;
    const QByteArray output = run(qpdf, { QStringLiteral("--check"), path }, &code);
    // The exit code alone does not say enough, so the output also has to contain the all-clear
    // sentence and no warning.
    QVERIFY2(code == 0, output.constData());
    QVERIFY2(output.contains("No syntax or stream encoding errors"), output.constData());
    QVERIFY2(!output.contains("WARNING"), output.constData());
}

void TestPdfTextLayer::characters_without_a_glyph_are_left_out()
{
    // Liberation Sans has no Chinese and no emoji: the page draws its missing-glyph boxes, and
    // the layer keeps the rest of the line in place.
    ReceiptPageData data = minimal_receipt();
    // The Chinese characters are one UTF-16 unit each and the emoji is a pair, so both kinds are
    // tried, with an accented letter the font does have at the end.
    data.customer_name = QStringLiteral("Li \u4e2d\u6587 Wei \U0001F600 Zo\u00eb");
    const SavedPdf saved(data);
    // Stands before the skip, so a page with missing glyphs is encoded even where pdftotext is
    // absent.
    QVERIFY(!saved.made.pdf.isEmpty());
    const QString pdftotext = tool("pdftotext");
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    const QStringList words = raw_words(pdftotext, saved.path);
    const qsizetype at = words.indexOf(QStringLiteral("Li"));
    QVERIFY2(at >= 0, qPrintable(words.join(QLatin1Char(' '))));
    // The three words have to be neighbours, so nothing may be read in place of the characters
    // left out.
    QCOMPARE(words.mid(at, 3),
        QStringList({ QStringLiteral("Li"), QStringLiteral("Wei"), QStringLiteral("Zo\u00eb") }));
    const QString qpdf = tool("qpdf");
    // Without qpdf the test carries on instead of skipping, as its main check is already done.
    if (!qpdf.isEmpty()) {
        int code = -1;
        const QByteArray output = run(qpdf, { QStringLiteral("--check"), saved.path }, &code);
        QVERIFY2(code == 0, output.constData());
    }
}

void TestPdfTextLayer::built_in_font_is_laid_too()
{
    // With no font file to be found, the page is set in the compiled-in font, and the layer
    // embeds a subset of those bytes.
    const QString pdftotext = tool("pdftotext");
    if (pdftotext.isEmpty())
        QSKIP("pdftotext is not installed");
    QTemporaryDir empty;
    // The fonts lie in work_, so drawing from an empty folder finds none of them.
    QVERIFY(QDir::setCurrent(empty.path()));
    const SavedPdf saved(naira_invoice());
    // Goes back at once, before any check can end the test: later tests need the fonts in work_,
    // and the empty folder is about to be deleted.
    QVERIFY(QDir::setCurrent(work_.path()));
    // front() on an empty list is undefined, so this check has to come first.
    QVERIFY(!saved.made.texts.empty());
    // Shows that the fallback was really used; otherwise the comparison below would only repeat
    // the usual case.
    QVERIFY(saved.made.texts.front().font.is_builtin());
    QCOMPARE(raw_words(pdftotext, saved.path), words_of(saved.made.texts));
}

// Encodes the same PNG with and without the texts, so the difference in size is what the layer
// costs, embedded font included. It may be at most 40960 bytes.
void TestPdfTextLayer::layer_stays_small()
{
    const MadePdf made = make_pdf(naira_invoice());
    const Result<QByteArray> plain = encode_pdf(made.png);
    QVERIFY(plain.ok());
    QVERIFY2(made.pdf.size() - plain->size() <= 40 * 1024,
        qPrintable(QStringLiteral("%1 bytes more").arg(made.pdf.size() - plain->size())));
}

void TestPdfTextLayer::built_ahead_gives_the_same_pdf_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("the page's own size") << 1400 << 1980;
    // Half the real width and height, so the result can only match if finish() goes by the picture
    // it is given and not by the size foreseen.
    QTest::newRow("another size foreseen") << 700 << 990;
    QTest::newRow("no size foreseen") << 0 << 0;
}

// The parts built before the picture exists give the PDF that encoding it in one go gives
// (but for the /ID, which differs between any two runs).
void TestPdfTextLayer::built_ahead_gives_the_same_pdf()
{
    QFETCH(int, width);
    QFETCH(int, height);
    PdfContents contents;
    contents.metadata.title = QStringLiteral("INVOICE INV-0001 – Ada Okafor");
    contents.attachments.push_back(attachment(QStringLiteral("a.json"), "{\"n\": 1}"));
    const MadePdf made = make_pdf(naira_invoice(), contents);
    QVERIFY(!made.pdf.isEmpty());
    // make_pdf() filled in the texts on its own copy, so they are still empty here; without this
    // line the PDF built ahead would have no text layer.
    contents.texts = made.texts;

    const Result<QByteArray> ahead
        = PreparedPdf(contents, width, height).finish(made.png, contents);
    QVERIFY2(ahead.ok(), qPrintable(ahead.error()));
    // Matches both hex strings of the /ID, so they can be removed from the two PDFs before
    // comparing.
    const QRegularExpression id(QStringLiteral("/ID \\[<[0-9a-f]+><[0-9a-f]+>\\]"));
    // Latin-1 turns each byte into one character, so this compares the files byte for byte, binary
    // streams included.
    QCOMPARE(QString::fromLatin1(*ahead).replace(id, QStringLiteral("/ID")),
        QString::fromLatin1(made.pdf).replace(id, QStringLiteral("/ID")));
}

void TestPdfTextLayer::metadata_reads_back()
{
    const QString pdfinfo = tool("pdfinfo");
    const QString pdfdetach = tool("pdfdetach");
    if (pdfinfo.isEmpty() || pdfdetach.isEmpty())
        QSKIP("pdfinfo or pdfdetach is not installed");
    PdfContents contents;
    contents.metadata.title = QStringLiteral("INVOICE INV-0001 \u2013 Ada Okafor");
    contents.metadata.author = QStringLiteral("Adaeze Fabrics & Tailoring");
    contents.metadata.subject = QStringLiteral("\u20a63,226.08");
    // The zone is 3600 seconds ahead of UTC, which pdfinfo prints as +01.
    contents.metadata.created = QDateTime(QDate(2025, 3, 5), QTime(14, 30, 7), QTimeZone(3600));
    contents.attachments.push_back(
        attachment(QStringLiteral("ledgerine-document.json"), QByteArray("{\"version\": 1}")));
    const SavedPdf saved(naira_invoice(), contents);
    const MadePdf &made = saved.made;
    const QString &path = saved.path;

    const QString info = QString::fromUtf8(run(pdfinfo,
        { QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-isodates"), path }));
    // The lines include pdfinfo's column spacing. Creator and Producer stop after the major
    // version's dot, so a change of minor version still passes.
    for (const QString &line :
        { QStringLiteral("Title:           INVOICE INV-0001 \u2013 Ada Okafor"),
            QStringLiteral("Subject:         \u20a63,226.08"),
            QStringLiteral("Author:          Adaeze Fabrics & Tailoring"),
            QStringLiteral("Creator:         Ledgerine 1."),
            QStringLiteral("Producer:        Ledgerine 1."),
            QStringLiteral("CreationDate:    2025-03-05T14:30:07+01") })
        QVERIFY2(info.contains(line), qPrintable(info));

    const QString list = QString::fromUtf8(run(pdfdetach, { QStringLiteral("-list"), path }));
    QVERIFY2(list.contains(QStringLiteral("1 embedded files"))
            && list.contains(QStringLiteral("ledgerine-document.json")),
        qPrintable(list));
    // The language reaches the catalog.
    QVERIFY(made.pdf.contains("/Lang (en)"));
    // These searches look at the raw file, so they only work while the dictionaries are written
    // outside compressed streams.
    QVERIFY(made.pdf.contains("/AFRelationship /Data"));
    // A slash inside a PDF name is written as its hex code, and 2F and 2f mean the same, so case
    // is ignored.
    QVERIFY(made.pdf.toLower().contains("/subtype /application#2fjson"));
}

void TestPdfTextLayer::pdf_dates_carry_the_offset_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    // All rows share one local date and time: the digits stay 20250131174502 and only the offset
    // after them changes.
    const QDate day(2025, 1, 31);
    const QTime time(17, 45, 2);
    QTest::newRow("Lagos") << QDateTime(day, time, QTimeZone(3600))
                           << QStringLiteral("D:20250131174502+01'00'");
    QTest::newRow("UTC") << QDateTime(day, time, QTimeZone::utc())
                         << QStringLiteral("D:20250131174502+00'00'");
    // The offset is -12600 seconds: 3 hours, with 1800 seconds or 30 minutes left over. The sign
    // is written once, in front of the hours.
    QTest::newRow("behind, with minutes") << QDateTime(day, time, QTimeZone(-(3 * 3600 + 30 * 60)))
                                          << QStringLiteral("D:20250131174502-03'30'");
}

void TestPdfTextLayer::pdf_dates_carry_the_offset()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    QCOMPARE(pdf_date_text(when), text);
}

void TestPdfTextLayer::attachment_round_trip()
{
    // Bytes of every value, a NUL and non-ASCII text among them, come back unchanged.
    QByteArray data;
    // As 7 and 256 have no common factor, 256 steps reach every byte value once and 512 reach each
    // twice; the first byte is the NUL.
    for (int k = 0; k < 512; ++k)
        data += char(k * 7);
    data += QStringLiteral("{\"customer\": \"Zoë\"}").toUtf8();
    PdfContents contents;
    contents.attachments.push_back(attachment(QStringLiteral("ledgerine-document.json"), data));
    const MadePdf made = make_pdf(minimal_receipt(), contents);
    // Reads with the program's own reader from memory, so this test needs no tool and does not
    // skip.
    const Result<QByteArray> read
        = read_pdf_attachment(made.pdf, QStringLiteral("ledgerine-document.json"));
    QVERIFY2(read.ok(), qPrintable(read.error()));
    QCOMPARE(*read, data);
}

void TestPdfTextLayer::attachments_are_decoded_up_to_a_limit_data()
{
    QTest::addColumn<qsizetype>("limit");
    QTest::addColumn<bool>("read");
    // The limit is on the file's bytes as decoded, whatever its stream's filters.
    QTest::newRow("exactly the limit") << qsizetype(200000) << true;
    QTest::newRow("one byte over") << qsizetype(199999) << false;
    QTest::newRow("far over") << qsizetype(1024) << false;
}

void TestPdfTextLayer::attachments_are_decoded_up_to_a_limit()
{
    QFETCH(qsizetype, limit);
    QFETCH(bool, read);
    // Zeros shrink to a few hundred bytes under deflate, so a limit measured on compressed data
    // would let the 1024 row through.
    const QByteArray data(200000, '\0');
    PdfContents contents;
    contents.attachments.push_back(attachment(QStringLiteral("zeros.bin"), data));
    const MadePdf made = make_pdf(minimal_receipt(), contents);
    const Result<QByteArray> got
        = read_pdf_attachment(made.pdf, QStringLiteral("zeros.bin"), limit);
    QCOMPARE(got.ok(), read);
    // A refusal has to name the file and the limit in these exact words, such as "larger than 1024
    // bytes" in the last row.
    if (read)
        QCOMPARE(*got, data);
    else
        QCOMPARE(got.error(),
            QStringLiteral("The PDF's file zeros.bin is larger than %1 bytes.").arg(limit));
}

void TestPdfTextLayer::unreadable_attachments_give_a_reason_data()
{
    // The test compares these words to choose how to spoil the PDF or which name to ask for; a
    // word it does not know would leave a good file and fail.
    QTest::addColumn<QString>("kind");
    QTest::newRow("not a PDF") << QStringLiteral("text");
    QTest::newRow("empty") << QStringLiteral("empty");
    QTest::newRow("cut short") << QStringLiteral("cut");
    QTest::newRow("a PDF without the file") << QStringLiteral("plain");
    QTest::newRow("another file name") << QStringLiteral("other");
}

void TestPdfTextLayer::unreadable_attachments_give_a_reason()
{
    QFETCH(QString, kind);
    PdfContents contents;
    contents.attachments.push_back(attachment(QStringLiteral("notes.txt"), QByteArray("hello")));
    // Only "plain" is made without attachments; "other" has one, but is asked for a different
    // name.
    const MadePdf made
        = make_pdf(minimal_receipt(), kind == QLatin1String("plain") ? PdfContents {} : contents);
    // Each case starts from a good PDF. "cut" keeps the first third, which loses the
    // cross-reference data at the file's end.
    QByteArray bytes = made.pdf;
    if (kind == QLatin1String("text"))
        bytes = "hello, not a document";
    else if (kind == QLatin1String("empty"))
        bytes.clear();
    else if (kind == QLatin1String("cut"))
        bytes = bytes.left(bytes.size() / 3);
    const QString name = kind == QLatin1String("other") || kind == QLatin1String("plain")
        ? QStringLiteral("ledgerine-document.json")
        : QStringLiteral("notes.txt");
    const Result<QByteArray> read = read_pdf_attachment(bytes, name);
    // A cut-off file may still be recovered whole by newer qpdf releases; then the attachment
    // must be the one written, never anything else.
    if (kind == QLatin1String("cut") && read.ok()) {
        QCOMPARE(*read, QByteArray("hello"));
        return;
    }
    QVERIFY(!read.ok());
    // An error with no text would leave nothing to tell the user, so the reason has to be there as
    // well.
    QVERIFY(!read.error().isEmpty());
}

// Starts without a GUI application, so the tests need no display; drawing into a QImage works
// without one.
QTEST_GUILESS_MAIN(TestPdfTextLayer)
#include "test_pdf_text_layer.moc"
