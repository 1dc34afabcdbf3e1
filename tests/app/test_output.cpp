/*
 * Exercises the receipt window's commands for finished files: opening the last PDF or PNG, opening
 * folders, archiving old receipts and handing a receipt over by chat. A test builds a fresh
 * window, puts files and field values in place, clicks the real button and reads what the prompter
 * and the opener recorded. The prompter also answers the yes/no questions, so its answers must be
 * queued before the click. The recorded lists grow from click to click, so counts after a second
 * click include the first unless the test clears them.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/receipt_app.h"
#include "share/click_to_chat.h"
#include "support_fixture.h"

namespace {

// Seven bytes of text are enough, as these tests look at where a file is and not at what it holds.
// The file is closed on return, so it is on disk before a button is clicked. QVERIFY leaves only
// the function it stands in: after a failure here the calling test is marked failed but runs on.
void put(const QString &path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write("receipt");
}

// The window with its output folder in the test's own HOME.
struct OutputFixture {
    // The window and the output path are both taken from fixture, so it must stay the first
    // member. Destruction runs the other way round, so the window goes before the prompter and
    // opener that fixture holds.
    AppFixture fixture;
    std::unique_ptr<ReceiptApp> app = fixture.make_app();
    QString out = fixture.home_path() + QStringLiteral("/receipts out");

    OutputFixture() { app->output_folder = out; }
    QString at(const QString &relative) const { return out + QLatin1Char('/') + relative; }
    ScriptedPrompter &prompter() { return *fixture.prompter; }
    RecordingOpener &opener() { return *fixture.opener; }
};

// Drops trailing slashes because the tests append paths that begin with one. A base ending in two
// slashes loses both.
QString base_address()
{
    QString base = click_to_chat_base_address();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

} // namespace

// Every command is reached through its button, as the user reaches it.
class OutputTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests, except those ending in _data: such a slot fills the
    // table for the test of the same name, which then runs once per row. Rename both of a pair
    // together.
    void open_last_file_data();
    void open_last_file();
    void open_output_folder_recreates_and_reports();
    void open_latest_receipt_folder();
    void archive_needs_yes();
    void archive_moves_and_reports();
    void archive_failure_is_reported();
    void handoff_checks_in_order_data();
    void handoff_checks_in_order();
    void handoff_opens_chat_then_pdf();
    void handoff_phone_forms_data();
    void handoff_phone_forms();
    void support_chat_opens_whatever_the_form();
};

// Four states for two kinds of file give eight rows. A path that was not set and a path whose file
// has gone lead to the same message. An empty kind means that no message is expected, and in the
// refused rows the text is only the beginning.
void OutputTest::open_last_file_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<QString>("state"); // none, deleted, present, refused
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    for (const bool pdf : { true, false }) {
        const QString name = pdf ? QStringLiteral("PDF") : QStringLiteral("PNG");
        const char *suffix = pdf ? " pdf" : " png";
        QTest::addRow("nothing generated%s", suffix)
            << pdf << QStringLiteral("none") << QStringLiteral("information")
            << QStringLiteral("No ") + name
            << QStringLiteral("No generated ") + name + QStringLiteral(" found yet.");
        QTest::addRow("file deleted since%s", suffix)
            << pdf << QStringLiteral("deleted") << QStringLiteral("information")
            << QStringLiteral("No ") + name
            << QStringLiteral("No generated ") + name + QStringLiteral(" found yet.");
        QTest::addRow("opened%s", suffix)
            << pdf << QStringLiteral("present") << QString() << QString() << QString();
        QTest::addRow("opener fails%s", suffix)
            << pdf << QStringLiteral("refused") << QStringLiteral("warning")
            << QStringLiteral("Open ") + name + QStringLiteral(" Error")
            << QStringLiteral("Could not open ") + name + QStringLiteral(".\n");
    }
}

void OutputTest::open_last_file()
{
    QFETCH(bool, pdf);
    QFETCH(QString, state);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);

    OutputFixture f;
    // Blanks, quotes and other special characters travel as they are.
    const QString file = f.at(QStringLiteral("2025/01-Jan/it's \"a\" $receipt & co%s.")
        + (pdf ? QStringLiteral("pdf") : QStringLiteral("png")));
    if (state != QLatin1String("none")) {
        put(file);
        (pdf ? f.app->last_generated_pdf_path : f.app->last_generated_image_path) = file;
    }
    // The path stays set in the window while its file goes, so the command has to look at the disk
    // and not just at the field.
    if (state == QLatin1String("deleted"))
        QVERIFY(QFile::remove(file));
    // The opener records a path even when told to fail, which is why the refused rows also expect
    // the file in opened_paths.
    f.opener().succeed = state != QLatin1String("refused");

    (pdf ? f.app->open_last_pdf_btn : f.app->open_last_png_btn)->click();

    if (state == QLatin1String("present") || state == QLatin1String("refused"))
        QCOMPARE(f.opener().opened_paths, QStringList { file });
    else
        QVERIFY(f.opener().opened_paths.isEmpty());
    if (kind.isEmpty()) {
        QVERIFY(f.prompter().messages.empty());
        return;
    }
    QCOMPARE(f.prompter().messages.size(), std::size_t(1));
    QCOMPARE(f.prompter().last().kind, kind);
    QCOMPARE(f.prompter().last().title, title);
    QVERIFY2(f.prompter().last().text.startsWith(text), qPrintable(f.prompter().last().text));
    // A failure carries its reason after the line break.
    if (kind == QLatin1String("warning"))
        QVERIFY(f.prompter().last().text.size() > text.size());
    else
        QCOMPARE(f.prompter().last().text, text);
}

void OutputTest::open_output_folder_recreates_and_reports()
{
    OutputFixture f;
    QVERIFY(!QFileInfo::exists(f.out));
    f.app->open_folder_btn->click();
    QVERIFY(QFileInfo(f.out).isDir());
    QCOMPARE(f.opener().opened_paths, QStringList { f.out });
    QVERIFY(f.prompter().messages.empty());

    f.opener().succeed = false;
    f.app->open_folder_btn->click();
    QCOMPARE(f.prompter().last().kind, QStringLiteral("warning"));
    QCOMPARE(f.prompter().last().title, QStringLiteral("Open Folder Error"));
    QVERIFY(f.prompter().last().text.startsWith(QStringLiteral("Could not open output folder.\n")));
}

void OutputTest::open_latest_receipt_folder()
{
    OutputFixture f;
    // This is the current month's folder for the fixed clock, whose time appears as
    // 20250131_174502 in the archive test.
    const QString month = f.at(QStringLiteral("2025/01-Jan"));

    f.app->open_latest_folder_btn->click();
    QCOMPARE(f.prompter().last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompter().last().title, QStringLiteral("Not Found"));
    QCOMPARE(f.prompter().last().text, QStringLiteral("No receipts have been generated yet."));
    // Unlike the output folder command, this one does not create the folder it looks for.
    QVERIFY(!QFileInfo::exists(month));
    QVERIFY(f.opener().opened_paths.isEmpty());

    // Opened through the desktop opener on every platform, not only on Windows.
    QVERIFY(QDir().mkpath(month));
    // Without this the Not Found message would still be there and the check for an empty list
    // below would fail.
    f.prompter().clear();
    f.app->open_latest_folder_btn->click();
    QCOMPARE(f.opener().opened_paths, QStringList { month });
    QVERIFY(f.prompter().messages.empty());

    f.opener().succeed = false;
    f.app->open_latest_folder_btn->click();
    QCOMPARE(f.prompter().last().kind, QStringLiteral("critical"));
    QCOMPARE(f.prompter().last().title, QStringLiteral("Error"));
    QVERIFY(f.prompter().last().text.startsWith(QStringLiteral("Could not open folder:\n")));
}

void OutputTest::archive_needs_yes()
{
    OutputFixture f;
    put(f.at(QStringLiteral("2024/12-Dec/receipt_20241201_120000.pdf")));
    f.prompter().question_answers.push_back(false);

    f.app->archive_old_receipts_btn->click();

    // A single message means that the question was asked and no result was announced after it.
    QCOMPARE(f.prompter().messages.size(), std::size_t(1));
    QCOMPARE(f.prompter().last().kind, QStringLiteral("question"));
    QCOMPARE(f.prompter().last().title, QStringLiteral("Confirm Archive"));
    QCOMPARE(f.prompter().last().text,
        QStringLiteral(
            "Move all old receipt PDF/PNG files outside the current month folder into Archive?"));
    QVERIFY(QFileInfo::exists(f.at(QStringLiteral("2024/12-Dec/receipt_20241201_120000.pdf"))));
    QVERIFY(!QFileInfo::exists(f.at(QStringLiteral("Archive"))));
}

void OutputTest::archive_moves_and_reports()
{
    OutputFixture f;
    // This PDF and the PNG below, whose extension is in capitals, are the 2 files counted in the
    // final message. The other files put in place here must stay where they are.
    put(f.at(QStringLiteral("2024/12-Dec/receipt_20241201_120000.pdf")));
    put(f.at(QStringLiteral("2024/12-Dec/receipt_20241201_120000.PNG")));
    put(f.at(QStringLiteral("2024/12-Dec/photo.jpg")));
    // The user's own documents beside them are not the program's to move.
    put(f.at(QStringLiteral("2024/12-Dec/tax return.pdf")));
    put(f.at(QStringLiteral("2024/12-Dec/holiday.PNG")));
    put(f.at(QStringLiteral("Archives/kept.pdf")));
    // An earlier archived receipt already has the name that the first PDF would get, which forces
    // a rename.
    put(f.at(QStringLiteral("Archive/2024/12-Dec/receipt_20241201_120000.pdf")));
    f.prompter().question_answers = { true, true };

    f.app->archive_old_receipts_btn->click();

    QCOMPARE(f.prompter().last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompter().last().title, QStringLiteral("Archive Complete"));
    QCOMPARE(f.prompter().last().text,
        QStringLiteral("2 old receipt file(s) moved to Archive successfully."));
    // The move must not overwrite: the newcomer gets the clock's time between base name and
    // extension, so receipt_20241201_120000.pdf ends in _20250131_174502.pdf. The PNG finds its
    // name free and keeps it.
    QVERIFY(QFileInfo::exists(
        f.at(QStringLiteral("Archive/2024/12-Dec/receipt_20241201_120000_20250131_174502.pdf"))));
    QVERIFY(
        QFileInfo::exists(f.at(QStringLiteral("Archive/2024/12-Dec/receipt_20241201_120000.PNG"))));
    QVERIFY(QFileInfo::exists(f.at(QStringLiteral("2024/12-Dec/photo.jpg"))));
    QVERIFY(QFileInfo::exists(f.at(QStringLiteral("2024/12-Dec/tax return.pdf"))));
    QVERIFY(QFileInfo::exists(f.at(QStringLiteral("2024/12-Dec/holiday.PNG"))));
    QVERIFY(QFileInfo::exists(f.at(QStringLiteral("Archives/kept.pdf"))));
    // The month of the fixed clock got its folder, even with nothing made in it.
    QVERIFY(QFileInfo(f.at(QStringLiteral("2025/01-Jan"))).isDir());

    // Nothing old is left: the count 0 is still reported.
    f.app->archive_old_receipts_btn->click();
    // Archive holds three receipts by now, so a count of 0 also shows that archived files are not
    // gathered again.
    QCOMPARE(f.prompter().last().text,
        QStringLiteral("0 old receipt file(s) moved to Archive successfully."));
}

void OutputTest::archive_failure_is_reported()
{
    OutputFixture f;
    put(f.at(QStringLiteral("2024/12-Dec/receipt_20241201_120000.pdf")));
    // The receipt would go to Archive/2024/12-Dec, and no folder can be made below a regular file.
    put(f.at(QStringLiteral("Archive/2024"))); // a file where the archive needs a folder
    f.prompter().question_answers.push_back(true);

    f.app->archive_old_receipts_btn->click();

    QCOMPARE(f.prompter().last().kind, QStringLiteral("critical"));
    QCOMPARE(f.prompter().last().title, QStringLiteral("Archive Error"));
    const QString text = f.prompter().last().text;
    QVERIFY2(
        text.startsWith(QStringLiteral("Could not archive old receipts.\n\n")), qPrintable(text));
    // The opening checked above is 33 characters long, 31 of words and two line breaks, so more
    // than 34 means that a reason of at least two characters follows.
    QVERIFY(text.size() > 34);
    QVERIFY(QFileInfo::exists(f.at(QStringLiteral("2024/12-Dec/receipt_20241201_120000.pdf"))));
}

// The checks run in the order phone, document number, file, and the first that fails ends the
// command. The first row lacks all three and must name the phone; the later rows lack one thing
// each. Blanks alone count as empty.
void OutputTest::handoff_checks_in_order_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("pdf"); // none, missing, present
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("everything empty")
        << QString() << QString() << QStringLiteral("none") << QStringLiteral("Missing Phone")
        << QStringLiteral("Please enter customer phone number.");
    QTest::newRow("blank phone") << QStringLiteral("   ") << QStringLiteral("INV-1")
                                 << QStringLiteral("present") << QStringLiteral("Missing Phone")
                                 << QStringLiteral("Please enter customer phone number.");
    QTest::newRow("no number") << QStringLiteral("0801") << QStringLiteral("  ")
                               << QStringLiteral("present")
                               << QStringLiteral("Missing Document Number")
                               << QStringLiteral("Please generate a receipt first.");
    QTest::newRow("typed number, nothing generated")
        << QStringLiteral("0801") << QStringLiteral("INV-1") << QStringLiteral("none")
        << QStringLiteral("Missing File")
        << QStringLiteral("Receipt file not found. Generate again.");
    QTest::newRow("PDF gone") << QStringLiteral("0801") << QStringLiteral("INV-1")
                              << QStringLiteral("missing") << QStringLiteral("Missing File")
                              << QStringLiteral("Receipt file not found. Generate again.");
}

void OutputTest::handoff_checks_in_order()
{
    QFETCH(QString, phone);
    QFETCH(QString, number);
    QFETCH(QString, pdf);
    QFETCH(QString, title);
    QFETCH(QString, text);

    OutputFixture f;
    f.app->customer_phone_input->setText(phone);
    f.app->invoice_number_input->setText(number);
    if (pdf != QLatin1String("none")) {
        f.app->last_generated_pdf_path = f.at(QStringLiteral("2025/01-Jan/receipt.pdf"));
        if (pdf == QLatin1String("present"))
            put(f.app->last_generated_pdf_path);
    }

    f.app->whatsapp_btn->click();

    QCOMPARE(f.prompter().messages.size(), std::size_t(1));
    QCOMPARE(f.prompter().last().kind, QStringLiteral("warning"));
    QCOMPARE(f.prompter().last().title, title);
    QCOMPARE(f.prompter().last().text, text);
    QVERIFY(f.opener().opened_urls.isEmpty());
    QVERIFY(f.opener().opened_paths.isEmpty());
}

void OutputTest::handoff_opens_chat_then_pdf()
{
    OutputFixture f;
    // Blanks around the name and the phone must not reach the address. The phone " 08012345678 "
    // is trimmed, then its leading 0 gives way to 234, which makes 2348012345678.
    f.app->customer_name_input->setText(QStringLiteral(" Ada "));
    f.app->business_name_input->setText(QStringLiteral("Ade Stores"));
    f.app->document_type_input->setCurrentText(QStringLiteral("Invoice"));
    f.app->invoice_number_input->setText(QStringLiteral("INV-0001"));
    f.app->customer_phone_input->setText(QStringLiteral(" 08012345678 "));
    const QString pdf = f.at(QStringLiteral("2025/01-Jan/receipt 20250131_174502.pdf"));
    put(pdf);
    f.app->last_generated_pdf_path = pdf;

    f.app->whatsapp_btn->click();

    QCOMPARE(f.opener().opened_urls.size(), 1);
    // Compared in encoded form so that the escapes themselves are checked: %0A is a line break,
    // %2C a comma and %3A a colon. Decoded, the greeting is "Hello Ada," followed by an empty
    // line.
    QCOMPARE(QString::fromLatin1(f.opener().opened_urls.front().toEncoded()),
        base_address()
            + QStringLiteral(
                "/2348012345678?text=Hello%20Ada%2C%0A%0AYour%20Invoice%20is%20ready.%0A"
                "Document%20No%3A%20INV-0001%0A%0AThank%20you%20for%20your%20patronage.%0A"
                "-%20Ade%20Stores"));
    QCOMPARE(f.opener().opened_paths, QStringList { pdf });
    QVERIFY(f.prompter().messages.empty());

    // The chat is still asked for when the PDF cannot be opened; only the PDF is reported.
    f.opener().succeed = false;
    f.app->whatsapp_btn->click();
    // The address from the first click is still in the list, so 2 means one new request. The
    // single message below belongs to the second click.
    QCOMPARE(f.opener().opened_urls.size(), 2);
    QCOMPARE(f.prompter().messages.size(), std::size_t(1));
    QCOMPARE(f.prompter().last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompter().last().title, QStringLiteral("Info"));
    QCOMPARE(f.prompter().last().text,
        QStringLiteral("Could not auto-open file. Please open manually."));
}

void OutputTest::handoff_phone_forms_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("path");
    QTest::newRow("local") << QStringLiteral("08012345678") << QStringLiteral("/2348012345678");
    QTest::newRow("plus") << QStringLiteral("+2348012345678") << QStringLiteral("/2348012345678");
    QTest::newRow("international")
        << QStringLiteral("2348012345678") << QStringLiteral("/2348012345678");
    // Blanks inside the number are kept; only the leading 0 is exchanged for 234.
    QTest::newRow("blanks inside")
        << QStringLiteral("0801 234 5678") << QStringLiteral("/234801 234 5678");
    // Just one zero is replaced: 00234801 loses its first 0 and becomes 234 followed by 0234801.
    QTest::newRow("double zero") << QStringLiteral("00234801") << QStringLiteral("/2340234801");
    // The characters ? and # normally end the path of an address. Here they must arrive as part of
    // it, and as the text does not begin with 0, no 234 is put in front.
    QTest::newRow("cannot leave the host")
        << QStringLiteral("@evil.example/?text=x#y") << QStringLiteral("/@evil.example/?text=x#y");
}

void OutputTest::handoff_phone_forms()
{
    QFETCH(QString, phone);
    QFETCH(QString, path);

    OutputFixture f;
    f.app->customer_phone_input->setText(phone);
    f.app->invoice_number_input->setText(QStringLiteral("REC-0001"));
    f.app->last_generated_pdf_path = f.at(QStringLiteral("r.pdf"));
    put(f.app->last_generated_pdf_path);

    f.app->whatsapp_btn->click();

    QCOMPARE(f.opener().opened_urls.size(), 1);
    // Reads the encoded address back as its receiver would, to see which characters act as
    // separators. A bare ? from the phone field would cut the path short and fail the comparison
    // below.
    const QUrl reread
        = QUrl::fromEncoded(f.opener().opened_urls.front().toEncoded(), QUrl::StrictMode);
    const QUrl base(base_address());
    QCOMPARE(reread.scheme(), base.scheme());
    QCOMPARE(reread.host(), base.host());
    QCOMPARE(reread.path(QUrl::FullyDecoded), base.path() + path);
    // No names were typed, so the greeting says Customer and the signature says Our Company.
    QVERIFY(
        reread.query(QUrl::FullyEncoded).startsWith(QStringLiteral("text=Hello%20Customer%2C%0A")));
    QVERIFY(reread.query(QUrl::FullyEncoded).endsWith(QStringLiteral("%0A-%20Our%20Company")));
}

void OutputTest::support_chat_opens_whatever_the_form()
{
    OutputFixture f;
    f.app->customer_phone_input->setText(QStringLiteral("08012345678"));
    // No document number or PDF has been set, and the typed phone must not show: the address ends
    // in the support number and has no message text.
    f.app->support_btn->click();
    QCOMPARE(f.opener().opened_urls.size(), 1);
    QCOMPARE(QString::fromLatin1(f.opener().opened_urls.front().toEncoded()),
        base_address() + QLatin1Char('/') + support_contact_number());
    QVERIFY(f.opener().opened_paths.isEmpty());
    QVERIFY(f.prompter().messages.empty());
}

// Supplies main(). The moc output is included after it because the Q_OBJECT class is declared in a
// source file and not in a header.
QTEST_MAIN(OutputTest)
#include "test_output.moc"
