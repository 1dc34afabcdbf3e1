/*
 * Checks the live preview card of the receipt window and the logo shown in it. The tests change
 * form fields, whose signals redraw the card, and then read the card's labels. A logo comes in
 * through the prompter: a path queued in file_answers is what the next file dialog returns, and
 * the picture then appears scaled in two places, the logo box (logo_preview) and the card
 * (preview_logo). The two differ later on, because a field edit looks at the logo file again for
 * the card but leaves the box as it was.
 */
#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <malloc.h> // mallopt, to make left-over memory visible

#include "app/receipt_app.h"
#include "support_fixture.h"

namespace {

// The picture is one opaque colour, as only its size matters to these tests. QImage picks the file
// format from the path's extension. An empty result means that saving failed.
QString write_picture(const QString &path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (!image.save(path))
        return {};
    return path;
}

// The marker "color: " is 7 characters long, so the value starts at + 7, and a colour such as
// #153e96 is 7 characters too. The first match counts, so the text colour must come before any
// background-color in the style sheet. Without a match the result is empty.
QString accent_of(const QLabel *label)
{
    const QString look = label->styleSheet();
    const qsizetype at = look.indexOf(QLatin1String("color: "));
    return at < 0 ? QString() : look.mid(at + 7, 7);
}

} // namespace

class PreviewTest : public QObject {
    Q_OBJECT

private slots:
    void card_texts_data();
    void card_texts();
    void accent_survives_theme_switch();
    void logo_sizes_data();
    void logo_sizes();
    void cancelled_choice_keeps_logo();
    void card_keeps_decoded_logo_until_file_changes();
    void unreadable_logo_leaves_both_places_empty();
    void cut_off_logo_shows_no_left_over_memory_data();
    void cut_off_logo_shows_no_left_over_memory();
};

// The six entries of shown must keep the order named beside the column, because card_texts reads
// them by index. Empty or blank fields are expected to give the placeholder texts, and the
// document type is shown in capitals.
void PreviewTest::card_texts_data()
{
    QTest::addColumn<QString>("business");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("document_type");
    QTest::addColumn<QString>("template_name");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QStringList>(
        "shown"); // business, type, customer, number, template line, notes
    QTest::addColumn<QString>("accent");

    const QString naira = QStringLiteral("NGN - Nigerian Naira");
    QTest::newRow("empty form") << QString() << QString() << QString() << QStringLiteral("Invoice")
                                << QStringLiteral("Classic Blue") << naira << QString()
                                << QStringList { QStringLiteral("Business Name"),
                                       QStringLiteral("INVOICE"), QStringLiteral("Customer: -"),
                                       QStringLiteral("Doc No: -"),
                                       QStringLiteral("Template: Classic Blue | Currency: \u20a6"),
                                       QStringLiteral("Notes preview will appear here.") }
                                << QStringLiteral("#153e96");
    QTest::newRow("blanks trimmed, casing untouched, markup shown as typed")
        << QStringLiteral("   ") << QStringLiteral("  ada <b>okafor</b> ")
        << QStringLiteral(" INV-0042 ") << QStringLiteral("Proforma Invoice")
        << QStringLiteral("Minimal Clean") << naira << QStringLiteral(" \n \r\n ")
        << QStringList { QStringLiteral("Business Name"), QStringLiteral("PROFORMA INVOICE"),
               QStringLiteral("Customer: ada <b>okafor</b>"), QStringLiteral("Doc No: INV-0042"),
               QStringLiteral("Template: Minimal Clean | Currency: \u20a6"),
               QStringLiteral("Notes preview will appear here.") }
        << QStringLiteral("#5b6472");
    // Empty lines do not use up a place: the notes give A, B and C, with the blanks before B
    // removed, and D is dropped as the fourth line.
    QTest::newRow("first three notes lines")
        << QStringLiteral("  Ade Stores  ") << QStringLiteral("Ada") << QStringLiteral("REC-7")
        << QStringLiteral("Sales Receipt") << QStringLiteral("Premium Corporate")
        << QStringLiteral("GHS - Ghana Cedi") << QStringLiteral("A\n\n   B\nC\nD")
        << QStringList { QStringLiteral("Ade Stores"), QStringLiteral("SALES RECEIPT"),
               QStringLiteral("Customer: Ada"), QStringLiteral("Doc No: REC-7"),
               QStringLiteral("Template: Premium Corporate | Currency: GH\u20b5"),
               QStringLiteral("A\nB\nC") }
        << QStringLiteral("#14234d");
    QTest::newRow("every kind of line break")
        << QStringLiteral("X") << QString() << QString() << QStringLiteral("Receipt")
        << QStringLiteral("Classic Blue") << naira
        << QStringLiteral("one\r\ntwo \u2028 \u2029three\u000bfour\u0085five")
        << QStringList { QStringLiteral("X"), QStringLiteral("RECEIPT"),
               QStringLiteral("Customer: -"), QStringLiteral("Doc No: -"),
               QStringLiteral("Template: Classic Blue | Currency: \u20a6"),
               QStringLiteral("one\ntwo\nthree") }
        << QStringLiteral("#153e96");
}

void PreviewTest::card_texts()
{
    QFETCH(QString, business);
    QFETCH(QString, customer);
    QFETCH(QString, number);
    QFETCH(QString, document_type);
    QFETCH(QString, template_name);
    QFETCH(QString, currency);
    QFETCH(QString, notes);
    QFETCH(QStringList, shown);
    QFETCH(QString, accent);

    AppFixture fixture;
    auto app = fixture.make_app();
    // Every change goes through the fields' own signals, as typing does.
    app->business_name_input->setText(business);
    app->customer_name_input->setText(customer);
    app->invoice_number_input->setText(number);
    app->document_type_input->setCurrentText(document_type);
    app->template_selector_input->setCurrentText(template_name);
    app->currency_selector_input->setCurrentText(currency);
    app->receipt_notes_input->setPlainText(notes);

    QCOMPARE(app->preview_business_name->text(), shown.at(0));
    QCOMPARE(app->preview_tagline->text(), QStringLiteral("Business Tagline"));
    QCOMPARE(app->preview_doc_type->text(), shown.at(1));
    QCOMPARE(app->preview_customer->text(), shown.at(2));
    QCOMPARE(app->preview_doc_number->text(), shown.at(3));
    QCOMPARE(app->preview_template->text(), shown.at(4));
    QCOMPARE(app->preview_notes->text(), shown.at(5));
    // By default a QLabel guesses the format, and the <b> typed as a customer name would then turn
    // into bold text.
    QCOMPARE(app->preview_customer->textFormat(), Qt::PlainText);
    QCOMPARE(app->preview_logo->text(), QStringLiteral("No Logo"));
    QCOMPARE(accent_of(app->preview_doc_type), accent);
    QVERIFY(app->preview_doc_type->styleSheet().contains(QLatin1String("font-size: 16px")));
    QVERIFY(app->preview_doc_type->styleSheet().contains(QLatin1String("font-weight: 800")));
}

void PreviewTest::accent_survives_theme_switch()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    app->template_selector_input->setCurrentText(QStringLiteral("Premium Corporate"));
    const QString accent_look = app->preview_doc_type->styleSheet();
    app->toggle_theme();
    QCOMPARE(app->current_theme, QStringLiteral("dark"));
    // On the dark card the template's navy would not read: a lighter tint of it stands in.
    const QColor dark_accent(accent_of(app->preview_doc_type));
    // The navy has a lightness of about 48 out of 255 and a hue of about 224 degrees. The tint
    // must be lighter and stay within 8 degrees of that hue, so it remains a blue; a grey has the
    // hue -1 and would fail.
    QVERIFY(dark_accent.lightness() > QColor(0x14, 0x23, 0x4d).lightness());
    QVERIFY(std::abs(dark_accent.hsvHue() - QColor(0x14, 0x23, 0x4d).hsvHue()) <= 8);
    app->toggle_theme();
    QCOMPARE(app->preview_doc_type->styleSheet(), accent_look);
    QCOMPARE(accent_of(app->preview_doc_type), QStringLiteral("#14234d"));
}

// The proportions are kept and the tighter limit decides. In the box, 140 binds the width of the
// wide picture and the height of the tall one. In the card the limits are 100 across and 60 down:
// 1000 x 500 shrinks to a tenth by its width, and 300 x 600 to a tenth by its height.
void PreviewTest::logo_sizes_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("in_box");
    QTest::addColumn<QSize>("in_card");
    QTest::newRow("wide") << QSize(1000, 500) << QSize(140, 70) << QSize(100, 50);
    QTest::newRow("tall") << QSize(300, 600) << QSize(70, 140) << QSize(30, 60);
}

void PreviewTest::logo_sizes()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, in_box);
    QFETCH(QSize, in_card);

    AppFixture fixture;
    auto app = fixture.make_app();
    const QString logo = write_picture(
        fixture.home_path() + QStringLiteral("/logo.png"), picture.width(), picture.height());
    QVERIFY(!logo.isEmpty());
    // The answer has to be queued before the click, since the dialog is answered while the click
    // is being handled.
    fixture.prompter->file_answers.push_back(logo);

    app->upload_logo_btn->click();

    QCOMPARE(fixture.prompter->dialogs.size(), std::size_t(1));
    QCOMPARE(fixture.prompter->dialogs.front().title, QStringLiteral("Select Logo"));
    QVERIFY(fixture.prompter->dialogs.front().start_dir.isEmpty());
    QCOMPARE(fixture.prompter->dialogs.front().filter,
        QStringLiteral("Image Files (*.png *.jpg *.jpeg *.bmp)"));
    QCOMPARE(app->logo_path, logo);
    QCOMPARE(app->logo_preview->pixmap().size(), in_box);
    QVERIFY(app->logo_preview->text().isEmpty());
    QCOMPARE(app->preview_logo->pixmap().size(), in_card);
    QVERIFY(app->preview_logo->text().isEmpty());
}

void PreviewTest::cancelled_choice_keeps_logo()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    const QString logo
        = write_picture(fixture.home_path() + QStringLiteral("/logo.png"), 1000, 500);
    fixture.prompter->file_answers.push_back(logo);
    // Uses up the only queued answer.
    app->upload_logo();

    app->upload_logo(); // the empty answer queue cancels

    QCOMPARE(app->logo_path, logo);
    QCOMPARE(app->logo_preview->pixmap().size(), QSize(140, 70));
    QCOMPARE(app->preview_logo->pixmap().size(), QSize(100, 50));
    QVERIFY(fixture.prompter->messages.empty());
}

void PreviewTest::card_keeps_decoded_logo_until_file_changes()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    const QString logo
        = write_picture(fixture.home_path() + QStringLiteral("/logo.png"), 1000, 500);
    fixture.prompter->file_answers.push_back(logo);
    app->upload_logo();

    // The cache key stays the same for as long as the same pixmap data is shown, while a newly
    // decoded picture gets a new key. Equal keys after three edits therefore show that the file
    // was not decoded each time.
    const qint64 decoded = app->preview_logo->pixmap().cacheKey();
    for (const QString &typed :
        { QStringLiteral("A"), QStringLiteral("Ad"), QStringLiteral("Ade") })
        app->business_name_input->setText(typed);
    QCOMPARE(app->preview_logo->pixmap().cacheKey(), decoded);

    // The same path with another picture in it is decoded afresh.
    QVERIFY(QFile::remove(logo));
    QVERIFY(!write_picture(logo, 300, 600).isEmpty());
    // QLineEdit reports a change only when the text differs, so each step types something new to
    // have the card redrawn. No upload takes place here: the edit alone must notice the new file.
    app->business_name_input->setText(QStringLiteral("Ade S"));
    QCOMPARE(app->preview_logo->pixmap().size(), QSize(30, 60));

    // A vanished file shows "No Logo" in the card; the logo box keeps what it showed.
    QVERIFY(QFile::remove(logo));
    app->business_name_input->setText(QStringLiteral("Ade St"));
    QCOMPARE(app->preview_logo->text(), QStringLiteral("No Logo"));
    QVERIFY(app->preview_logo->pixmap().isNull());
    // 140 x 70 is still the size of the first picture. The 300 x 600 one would have given 70 x
    // 140, so the box followed neither the exchange nor the removal.
    QCOMPARE(app->logo_preview->pixmap().size(), QSize(140, 70));
    QCOMPARE(app->logo_path, logo);
}

void PreviewTest::unreadable_logo_leaves_both_places_empty()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    const QString bad = fixture.home_path() + QStringLiteral("/not_a_picture.png");
    {
        // The inner block closes the file, so its bytes are on disk before the upload reads it.
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain text, not a picture");
    }
    fixture.prompter->file_answers.push_back(bad);

    app->upload_logo();

    // The path is taken over although the file cannot be decoded, and no message appears. The card
    // shows neither picture nor "No Logo", unlike the case of a vanished file.
    QCOMPARE(app->logo_path, bad);
    QVERIFY(app->logo_preview->text().isEmpty());
    QVERIFY(app->logo_preview->pixmap().isNull());
    QVERIFY(app->preview_logo->text().isEmpty());
    QVERIFY(app->preview_logo->pixmap().isNull());
    QVERIFY(fixture.prompter->messages.empty());
}

void PreviewTest::cut_off_logo_shows_no_left_over_memory_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("lacking_from"); // share of the width from which the file has nothing
    // 1024 x 2 announced, 8 pixels held; 583 x 2 announced top-down, 21 pixels held.
    QTest::newRow("bottom-up BMP") << QStringLiteral("truncated_logo.bmp") << 8.0 / 1024;
    QTest::newRow("top-down BMP") << QStringLiteral("truncated_top_down_logo.bmp") << 21.0 / 583;
}

// The logo box and the card decode as the page does: what a cut-off file lacks shows as cleared
// pixels, never as whatever the memory held. New memory is filled with a pattern so that left-over
// memory cannot pass for cleared memory.
void PreviewTest::cut_off_logo_shows_no_left_over_memory()
{
    QFETCH(QString, file);
    QFETCH(double, lacking_from);
    AppFixture fixture;
    auto app = fixture.make_app();
    fixture.prompter->file_answers.push_back(
        QStringLiteral(LEDGERINE_SOURCE_DIR "/tests/render/data/") + file);
#if defined(__GLIBC__)
    // With this option glibc fills newly allocated memory with the complement of the value, here
    // 0xAA, except for calloc, which still gives zeros. A pixel that the decoder did not clear
    // then cannot be 0 by chance. It is switched on just before the upload and off right after;
    // with other C libraries the test runs without the pattern.
    mallopt(M_PERTURB, 0x55);
#endif
    app->upload_logo_btn->click();
#if defined(__GLIBC__)
    mallopt(M_PERTURB, 0);
#endif
    // The share is applied to the scaled width. In a picture 140 wide, 8.0 / 1024 gives column 1
    // and, with the margin of 3, a start at column 4; 21.0 / 583 gives 5 and a start at column 8.
    for (const QLabel *label : { app->logo_preview, app->preview_logo }) {
        // RGBA8888 fixes the byte order as red, green, blue, alpha on every platform, so 4 * x
        // below finds the pixel and p[0] to p[2] are its colours. Alpha is not checked, so both
        // black and transparent pass as cleared.
        const QImage shown = label->pixmap().toImage().convertToFormat(QImage::Format_RGBA8888);
        QVERIFY(!shown.isNull());
        // Scaling blends a few columns next to the pixels the file holds.
        const int first_clear = static_cast<int>(lacking_from * shown.width()) + 3;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = first_clear; x < shown.width(); ++x) {
                const uchar *p = shown.constScanLine(y) + 4 * x;
                QVERIFY2(p[0] == 0 && p[1] == 0 && p[2] == 0,
                    qPrintable(QStringLiteral("pixel %1,%2 shows left-over memory").arg(x).arg(y)));
            }
        }
    }
}

QTEST_MAIN(PreviewTest)
#include "test_preview.moc"
