// "Generate Receipt" and "Preview Receipt", driven through their buttons as the user drives them.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>

#include "app/receipt_app.h"
#include "app/receipt_preview_dialog.h"
#include "support_fixture.h"

namespace {

// A file that cannot be opened reads as empty bytes. A comparison with expected content then fails
// plainly, but missing and empty files look the same, so tests that care about existence ask
// QFileInfo.
QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The window with its output folder in the test's own HOME and a form that passes every check.
struct GenerateFixture {
    // The order of these members matters. They are initialised from top to bottom, and the window
    // and the output path both use the fixture, so it must come first. It is also destroyed last,
    // after the window.
    AppFixture fixture;
    std::unique_ptr<ReceiptApp> app = fixture.make_app();
    QString out = fixture.home_path() + QStringLiteral("/receipts out");
    // The fixture's clock stands at 31 January 2025, 17:45:02.
    QString dated = out + QStringLiteral("/2025/01-Jan");

    // Only the setting is changed and the folder is not created, so a test can tell from its
    // existence whether a command got as far as writing.
    GenerateFixture() { app->output_folder = out; }

    ScriptedPrompter &prompter() { return *fixture.prompter; }

    // The amounts work out as 2 x 1,500 = 3,000.00, VAT of 7.5 percent = 225.00 and a total of
    // 3,225.00. Extra blanks, mixed case and a thousands comma are there so that tests can see
    // which values are tidied on the way out. The number field stays empty, so the first
    // generation draws one.
    void fill_valid_form()
    {
        app->business_name_input->setText(QStringLiteral("  Adaeze Fabrics  "));
        app->customer_name_input->setText(QStringLiteral("  ada   OKAFOR "));
        app->date_input->setDate(QDate(2025, 3, 5));
        set_cell(0, 0, QStringLiteral("2"));
        set_cell(0, 1, QStringLiteral("ankara fabric"));
        set_cell(0, 2, QStringLiteral("1,500"));
        app->vat_percent_input->setText(QStringLiteral(" 7.5"));
    }

    void set_cell(int row, int column, const QString &text)
    {
        // The table takes ownership of the new item and deletes the one it replaces, so a cell can
        // be set again freely.
        app->items_table->setItem(row, column, new QTableWidgetItem(text));
    }

    // The messages are cleared first, so a count of one means that this click alone gave one
    // message. Answers put in question_answers before the call are still used, and tests rely on
    // that.
    void generate()
    {
        prompter().clear();
        app->generate_btn->click();
    }

    QString history_path() const { return app->history_file; }

    // A missing file, broken JSON or a value that is not a list gives an empty array, so a size
    // check fails where records were expected.
    QJsonArray history() const
    {
        return QJsonDocument::fromJson(read_file(app->history_file)).array();
    }

    // The names come sorted, which puts the PDF before the PNG of the same document. A folder that
    // does not exist gives an empty list.
    QStringList output_files() const { return QDir(dated).entryList(QDir::Files, QDir::Name); }
};

QString success_text(const QString &png, const QString &pdf)
{
    return QStringLiteral("Receipt generated successfully.\n\nPNG saved to:\n") + png
        + QStringLiteral("\n\nPDF saved to:\n") + pdf;
}

} // namespace

// Each test starts from a new GenerateFixture, changes what it needs, clicks through generate()
// and then looks at three places: the messages, the files in the dated folder and the history. A
// stopped command must leave the last two untouched. The clock stands still, so file names are
// known beforehand and runs within one test collide in their time stamp.
class GenerateTest : public QObject {
    Q_OBJECT

private slots:
    void checks_in_order_data();
    void checks_in_order();
    void number_is_drawn_before_the_checks();
    void generation_writes_both_files_and_history();
    void same_second_never_replaces_a_document();
    void kept_number_asks_before_another_document();
    void unusable_numbers_stop_before_writing_data();
    void unusable_numbers_stop_before_writing();
    void folder_failure_is_reported();
    void history_failure_is_reported_with_the_files();
    void preview_needs_a_generated_page();
    void preview_shows_the_page();
};

void GenerateTest::checks_in_order_data()
{
    QTest::addColumn<QString>("business");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<bool>("items");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // This row fails all three checks at once, so its message shows which one comes first.
    QTest::newRow("business name first")
        << QStringLiteral("   ") << QString() << false << QStringLiteral("Missing Field")
        << QStringLiteral("Please enter business name.");
    QTest::newRow("customer of spaces only")
        << QStringLiteral("Adaeze") << QStringLiteral("   ") << true
        << QStringLiteral("Missing Field") << QStringLiteral("Please enter customer name.");
    // Both names are given, so only the missing items can stop this one.
    QTest::newRow("no item rows, totals shown anyway")
        << QStringLiteral("Adaeze") << QStringLiteral("Ada") << false
        << QStringLiteral("Missing Items")
        << QStringLiteral("Please enter at least one item in the table.");
}

void GenerateTest::checks_in_order()
{
    QFETCH(QString, business);
    QFETCH(QString, customer);
    QFETCH(bool, items);
    QFETCH(QString, title);
    QFETCH(QString, text);
    GenerateFixture f;
    // The number is typed, so these cases touch no counter and a message can only come from the
    // checks.
    f.app->invoice_number_input->setText(QStringLiteral("INV-0100"));
    f.app->business_name_input->setText(business);
    f.app->customer_name_input->setText(customer);
    // Row 3 is filled and the rows before it stay empty, so the items are found wherever they
    // stand. A description alone is enough for a row to count.
    if (items)
        f.set_cell(3, 1, QStringLiteral("cloth"));
    // Cells holding only blanks are empty rows.
    f.set_cell(1, 0, QStringLiteral("   "));
    // Totals are present in each case. A check that looked at them instead of at the rows would
    // let the case without items through.
    f.app->subtotal_input->setText(QStringLiteral("3,000.00"));
    f.app->gross_total_input->setText(QStringLiteral("3,000.00"));

    f.generate();
    // One message means that the command stopped at the first failed check and did not go on to
    // report the others.
    QCOMPARE(f.prompter().messages.size(), std::size_t(1));
    QCOMPARE(f.prompter().last().kind, QStringLiteral("warning"));
    QCOMPARE(f.prompter().last().title, title);
    QCOMPARE(f.prompter().last().text, text);
    // The output folder is not even created, so the checks run before any preparation for writing.
    QVERIFY(!QFileInfo::exists(f.out));
    QVERIFY(!QFileInfo::exists(f.history_path()));
    QVERIFY(f.app->last_generated_image_path.isEmpty());
}

void GenerateTest::number_is_drawn_before_the_checks()
{
    GenerateFixture f;
    f.fill_valid_form();
    // The name is removed to make the command fail at its first check, after the number has been
    // drawn.
    f.app->business_name_input->clear();
    const QString counter = QDir(f.app->data_folder).filePath(QStringLiteral("inv_counter.txt"));

    f.generate();
    QCOMPARE(f.prompter().last().text, QStringLiteral("Please enter business name."));
    QCOMPARE(f.app->invoice_number_input->text(), QStringLiteral("INV-0001"));
    // With no counter file yet, the first number is 1, and the file then stores 2 as the next one
    // to give.
    QCOMPARE(read_file(counter), QByteArray("2"));

    // The next attempt uses the number in the field and draws no further one.
    f.app->business_name_input->setText(QStringLiteral("Adaeze Fabrics"));
    f.generate();
    QCOMPARE(f.prompter().last().title, QStringLiteral("Success"));
    QCOMPARE(f.app->invoice_number_input->text(), QStringLiteral("INV-0001"));
    QCOMPARE(read_file(counter), QByteArray("2"));
    QCOMPARE(f.history().at(0).toObject().value(QStringLiteral("invoice_number")).toString(),
        QStringLiteral("INV-0001"));

    // A counter that cannot be used stops the command where it was told to the user.
    f.app->invoice_number_input->clear();
    // Opening for writing empties the file, so the old number is replaced completely by text that
    // is not a number.
    QFile bad(counter);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("abc");
    // Closing flushes the text to disk. Without it the window could still read an empty file.
    bad.close();
    f.generate();
    QCOMPARE(f.prompter().messages.size(), std::size_t(1));
    QCOMPARE(f.prompter().last().kind, QStringLiteral("critical"));
    // The one record is from the successful run, so the stopped command added nothing.
    QCOMPARE(f.history().size(), 1);
}

void GenerateTest::generation_writes_both_files_and_history()
{
    GenerateFixture f;
    f.fill_valid_form();
    // The blanks around the number must be gone in the history record, which is checked below.
    f.app->invoice_number_input->setText(QStringLiteral("  INV-0042 "));
    f.app->document_type_input->setCurrentText(QStringLiteral("Proforma Invoice"));
    f.generate();

    // The name is made from the fixture's clock: 31 January 2025, 17:45:02 becomes
    // 20250131_174502, inside the folder 2025/01-Jan.
    const QString png = QDir(f.dated).filePath(QStringLiteral("receipt_20250131_174502.png"));
    const QString pdf = QDir(f.dated).filePath(QStringLiteral("receipt_20250131_174502.pdf"));
    QCOMPARE(f.prompter().messages.size(), std::size_t(1));
    QCOMPARE(f.prompter().last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompter().last().title, QStringLiteral("Success"));
    // Both sides are cleaned, so a doubled or redundant separator does not count as a different
    // path.
    QCOMPARE(QDir::cleanPath(f.app->last_generated_image_path), QDir::cleanPath(png));
    QCOMPARE(QDir::cleanPath(f.app->last_generated_pdf_path), QDir::cleanPath(pdf));
    // The expected text is built from the paths the window remembers, so the message and the later
    // preview must speak of the same files.
    QCOMPARE(f.prompter().last().text,
        success_text(f.app->last_generated_image_path, f.app->last_generated_pdf_path));

    const QImage page(png);
    QCOMPARE(page.size(), QSize(1400, 1980));
    QVERIFY(!page.hasAlphaChannel());
    // These bytes open every PDF, so a renamed image or an empty file would not pass.
    QVERIFY(read_file(pdf).startsWith("%PDF-"));

    const QJsonArray history = f.history();
    QCOMPARE(history.size(), 1);
    const QJsonObject record = history.at(0).toObject();
    // The keys are listed in the order in which they must stand in the file.
    const char *keys[] = { "generated_at", "invoice_number", "document_type", "template_name",
        "currency_name", "currency_symbol", "customer_name", "invoice_date", "subtotal",
        "vat_percent", "vat_amount", "gross_total", "image_path", "pdf_path" };
    // The count catches an extra key, which the loop below would not notice.
    QCOMPARE(record.keys().size(), qsizetype(std::size(keys)));
    // QJsonObject sorts its keys, so their written order can only be seen in the raw bytes.
    const QByteArray file = read_file(f.history_path());
    qsizetype previous = -1;
    for (const char *key : keys) {
        const QByteArray quoted = QByteArray("\"") + QByteArray(key) + QByteArray("\":");
        const qsizetype at = file.indexOf(quoted);
        // One comparison covers both faults. A key out of order is found before the previous one,
        // and a missing key gives -1, which fails even for the first key because the start value
        // is also -1.
        QVERIFY2(at > previous, key);
        previous = at;
    }
    // A value that is not a string reads as empty here, so these comparisons also show that
    // amounts and dates are stored as text.
    const auto value = [&](const char *key) { return record.value(QLatin1String(key)).toString(); };
    QCOMPARE(value("generated_at"), QStringLiteral("2025-01-31 17:45:02"));
    QCOMPARE(value("invoice_number"), QStringLiteral("INV-0042"));
    // The type was chosen as "Proforma Invoice" and is recorded in capitals.
    QCOMPARE(value("document_type"), QStringLiteral("PROFORMA INVOICE"));
    QCOMPARE(value("template_name"), QStringLiteral("Classic Blue"));
    QCOMPARE(value("currency_name"), QStringLiteral("NGN - Nigerian Naira"));
    QCOMPARE(value("currency_symbol"), QStringLiteral("\u20a6"));
    // The typed "  ada   OKAFOR " is trimmed, its inner blanks become one and each word gets a
    // capital.
    QCOMPARE(value("customer_name"), QStringLiteral("Ada Okafor"));
    // The day comes first, so 5 March 2025 is written 05/03/2025.
    QCOMPARE(value("invoice_date"), QStringLiteral("05/03/2025"));
    QCOMPARE(value("subtotal"), QStringLiteral("3,000.00"));
    QCOMPARE(value("vat_percent"), QStringLiteral(" 7.5")); // as typed, not trimmed
    // 7.5 percent of 3,000.00 is 225.00, which shows that the blank before the typed rate does not
    // disturb the calculation.
    QCOMPARE(value("vat_amount"), QStringLiteral("225.00"));
    QCOMPARE(value("gross_total"), QStringLiteral("3,225.00"));
    QCOMPARE(value("image_path"), f.app->last_generated_image_path);
    QCOMPARE(value("pdf_path"), f.app->last_generated_pdf_path);
    // The form itself is never rewritten by the casing rules.
    QCOMPARE(f.app->customer_name_input->text(), QStringLiteral("  ada   OKAFOR "));
}

// The clock does not move, so all three runs ask for the same file name. Each must take the next
// free suffix, and the PNG and PDF of one document must share it.
void GenerateTest::same_second_never_replaces_a_document()
{
    GenerateFixture f;
    f.fill_valid_form();
    f.generate();
    const QString first_png = f.app->last_generated_image_path;
    // The bytes are kept because an overwritten file would still have the right name.
    const QByteArray first_bytes = read_file(first_png);

    f.app->customer_name_input->setText(QStringLiteral("Bola Ade"));
    f.prompter().question_answers = { true }; // the kept number goes to a second customer
    f.generate();
    QCOMPARE(f.prompter().last().title, QStringLiteral("Success"));
    f.generate();
    // The outer parentheses stop the macro from reading the commas between the braces as further
    // arguments.
    QCOMPARE(f.output_files(),
        (QStringList { QStringLiteral("receipt_20250131_174502.pdf"),
            QStringLiteral("receipt_20250131_174502.png"),
            QStringLiteral("receipt_20250131_174502_2.pdf"),
            QStringLiteral("receipt_20250131_174502_2.png"),
            QStringLiteral("receipt_20250131_174502_3.pdf"),
            QStringLiteral("receipt_20250131_174502_3.png") }));
    QCOMPARE(read_file(first_png), first_bytes);
    QVERIFY(
        f.app->last_generated_image_path.endsWith(QStringLiteral("receipt_20250131_174502_3.png")));

    const QJsonArray history = f.history();
    // Each run adds a record, oldest first, so entry 0 still belongs to the first document.
    QCOMPARE(history.size(), 3);
    QStringList paths;
    for (const auto &entry : history)
        paths << entry.toObject().value(QStringLiteral("image_path")).toString();
    QCOMPARE(paths.at(0), first_png);
    // removeDuplicates returns how many entries it removed, so 0 means that the three paths are
    // all different.
    QCOMPARE(paths.removeDuplicates(), 0);
}

// The drawn number stays in the field: generating the same document again is not asked about,
// giving it to another customer is, and No leaves everything as it was.
void GenerateTest::kept_number_asks_before_another_document()
{
    GenerateFixture f;
    f.fill_valid_form();
    // The invoice date differs from the clock's date, so the question below shows that it quotes
    // the date on the document and not the day it was generated.
    f.app->date_input->setDate(QDate(2026, 12, 21));
    f.generate();
    QCOMPARE(f.app->invoice_number_input->text(), QStringLiteral("INV-0001"));
    f.generate();
    // The only message is the success, so the repeated document raised no question.
    QCOMPARE(f.prompter().messages.size(), 1u);
    QCOMPARE(f.prompter().last().title, QStringLiteral("Success"));
    const QByteArray history = read_file(f.history_path());
    const QStringList files = f.output_files();
    const QString last_png = f.app->last_generated_image_path;
    // Two runs made a PNG and a PDF each.
    QCOMPARE(files.size(), 4);

    f.app->customer_name_input->setText(QStringLiteral("Bola Ade"));
    // No answer is scripted for this run, and the checks that follow show the outcome of a No.
    f.generate();
    QCOMPARE(f.prompter().messages.size(), 1u);
    QCOMPARE(f.prompter().last().kind, QStringLiteral("question"));
    QCOMPARE(f.prompter().last().title, QStringLiteral("Duplicate Document Number"));
    // The question describes the document already in the history, so it names Ada Okafor although
    // the form now says Bola Ade.
    QCOMPARE(f.prompter().last().text,
        QStringLiteral("INV-0001 was already issued on 21/12/2026 to Ada Okafor (\u20a63,225.00). "
                       "Generate another document with the same number?"));
    // Comparing raw bytes shows that the history was not rewritten at all, not even with the same
    // records.
    QCOMPARE(read_file(f.history_path()), history);
    QCOMPARE(f.output_files(), files);
    QCOMPARE(f.app->last_generated_image_path, last_png);
    QCOMPARE(f.app->invoice_number_input->text(), QStringLiteral("INV-0001"));

    f.prompter().question_answers = { true };
    f.generate();
    QCOMPARE(f.prompter().last().title, QStringLiteral("Success"));
    const QJsonArray records = f.history();
    // The declined attempt left no record: there are two for Ada Okafor and one for Bola Ade, with
    // the newest last.
    QCOMPARE(records.size(), 3);
    const QJsonObject newest = records[2].toObject();
    QCOMPARE(newest.value(QStringLiteral("invoice_number")).toString(), QStringLiteral("INV-0001"));
    QCOMPARE(newest.value(QStringLiteral("customer_name")).toString(), QStringLiteral("Bola Ade"));
    QCOMPARE(f.output_files().size(), 6);
}

void GenerateTest::unusable_numbers_stop_before_writing_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // 1e400 is beyond the largest double, about 1.8e308, so it cannot be held as a finite number.
    // The message counts rows from 1, so row index 3 is row 4 for the user.
    QTest::newRow("infinite rate") << 2 << QStringLiteral("1e400")
                                   << QStringLiteral("The rate in row 4 of the item table (1e400)");
    // "nan" and "inf" are words that number parsing can accept, so a check that only asks whether
    // the text parsed would not stop them.
    QTest::newRow("amount not a number")
        << 3 << QStringLiteral("nan")
        << QStringLiteral("The amount in row 4 of the item table (nan)");
    // Column -1 stands for the VAT % field.
    QTest::newRow("VAT not a number")
        << -1 << QStringLiteral("nan") << QStringLiteral("The VAT % (nan) is not a usable number");
    QTest::newRow("VAT infinite") << -1 << QStringLiteral("inf")
                                  << QStringLiteral("The VAT % (inf) is not a usable number");
}

void GenerateTest::unusable_numbers_stop_before_writing()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    GenerateFixture f;
    f.fill_valid_form();
    // A typed number keeps the counter out of this test.
    f.app->invoice_number_input->setText(QStringLiteral("INV-0009"));
    // Row 3 gets a description first, so it counts as an item whichever cell then holds the bad
    // value. Row 0 stays valid, and the message must point to the right row.
    f.set_cell(3, 1, QStringLiteral("cloth"));
    if (column < 0) {
        // The row gets a usable amount here, so the VAT field is the only thing wrong.
        f.set_cell(3, 3, QStringLiteral("5"));
        f.app->vat_percent_input->setText(text);
    } else {
        f.set_cell(3, column, text);
    }
    f.generate();
    QCOMPARE(f.prompter().messages.size(), std::size_t(1));
    QCOMPARE(f.prompter().last().kind, QStringLiteral("warning"));
    // Only the beginning is compared, because the message goes on after the part that names the
    // field and its value.
    QVERIFY2(f.prompter().last().text.startsWith(message), qPrintable(f.prompter().last().text));
    QVERIFY(!QFileInfo::exists(f.out));
    QVERIFY(!QFileInfo::exists(f.history_path()));
}

void GenerateTest::folder_failure_is_reported()
{
    GenerateFixture f;
    f.fill_valid_form();
    // A plain file takes the folder's name, so no folder can be created at or below that path.
    QFile blocker(f.out);
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the output folder should be
    blocker.close();
    f.generate();
    QCOMPARE(f.prompter().messages.size(), std::size_t(1));
    QCOMPARE(f.prompter().last().kind, QStringLiteral("critical"));
    QVERIFY(f.prompter().last().text.startsWith(QStringLiteral("Could not generate receipt.\n")));
    // The fixed first line must be followed by something more, which is where the reason stands.
    // Its wording depends on the system and is not compared.
    QVERIFY(
        f.prompter().last().text.size() > QStringLiteral("Could not generate receipt.\n").size());
    // The failed run must leave no path behind for the preview to open.
    QVERIFY(f.app->last_generated_image_path.isEmpty());
    QVERIFY(!QFileInfo::exists(f.history_path()));

    // The window goes on: once the obstacle is gone, the same form generates.
    QVERIFY(QFile::remove(f.out));
    f.generate();
    QCOMPARE(f.prompter().last().title, QStringLiteral("Success"));
}

void GenerateTest::history_failure_is_reported_with_the_files()
{
    GenerateFixture f;
    f.fill_valid_form();
    // The folder is made in case it is not there yet, since QFile does not create parent folders.
    QVERIFY(QDir().mkpath(QFileInfo(f.history_path()).absolutePath()));
    QFile history(f.history_path());
    QVERIFY(history.open(QIODevice::WriteOnly));
    // This parses as JSON but is an object and not a list, so there is nothing to append a record
    // to. It tests a different case from text that is cut off.
    history.write("{\"not\": \"a list\"}");
    history.close();

    f.generate();
    QCOMPARE(f.prompter().messages.size(), std::size_t(1));
    const auto message = f.prompter().last();
    QCOMPARE(message.kind, QStringLiteral("critical"));
    QVERIFY(message.text.startsWith(QStringLiteral("Could not generate receipt.\n")));
    // The documents exist, and the message says where.
    QVERIFY(QFileInfo::exists(f.app->last_generated_image_path));
    // The history is written after both documents, so its failure leaves two finished files, and
    // the window must still remember them.
    QVERIFY(QFileInfo::exists(f.app->last_generated_pdf_path));
    QVERIFY(message.text.contains(f.app->last_generated_pdf_path));
    // The unusable history keeps its content and is not replaced by a new list.
    QCOMPARE(read_file(f.history_path()), QByteArray("{\"not\": \"a list\"}"));
}

void GenerateTest::preview_needs_a_generated_page()
{
    GenerateFixture f;
    // The lambda returns its result and leaves the checking to the caller. QVERIFY leaves the
    // enclosing function with a plain return, which does not fit a lambda that returns a bool, and
    // in the caller it also reports which of the three cases failed.
    const auto no_preview = [&f] {
        f.prompter().clear();
        f.app->preview_btn->click();
        return f.prompter().messages.size() == 1
            && f.prompter().last().title == QLatin1String("No Preview Available")
            && f.prompter().last().text
            == QLatin1String("No generated receipt found yet. Please generate a receipt first.");
    };
    QVERIFY(no_preview());

    f.fill_valid_form();
    f.generate();
    // The window still remembers the path here, so the preview has to look for the file itself and
    // not only test for an empty path.
    QVERIFY(QFile::remove(f.app->last_generated_image_path));
    QVERIFY(no_preview());

    // The removed PNG's PDF still holds the name, so this document is receipt_<stamp>_2.
    f.generate();
    const QString png = f.app->last_generated_image_path;
    QVERIFY(png.endsWith(QStringLiteral("_2.png")));
    f.app->clear_btn->click(); // forgets the paths, though both files are still there
    // With the file present, only the forgotten path can explain the message that follows.
    QVERIFY(QFileInfo::exists(png));
    QVERIFY(no_preview());
}

void GenerateTest::preview_shows_the_page()
{
    GenerateFixture f;
    f.fill_valid_form();
    f.generate();
    f.prompter().clear();

    // The dialog is modal: look at it from a timer while it runs, then close it with Escape.
    QString title;
    QSize minimum, shown;
    bool modal = false, resizable = false;
    QElapsedTimer waited;
    waited.start();
    // A std::function is used because the lambda hands itself to the next timer, and a lambda held
    // in an auto variable cannot name itself in its own initialiser.
    std::function<void()> inspect = [&] {
        auto *dialog = qobject_cast<ReceiptPreviewDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            // The dialog may not be up at the first look, so it is tried again every 10 ms for up
            // to 5 seconds. After that the values stay unset and the comparisons below fail.
            if (waited.elapsed() < 5000)
                QTimer::singleShot(10, inspect);
            return;
        }
        // The values are copied out while the dialog is open, since it may be gone once the click
        // returns.
        title = dialog->windowTitle();
        minimum = dialog->minimumSize();
        modal = dialog->isModal();
        resizable = dialog->scroll_area()->widgetResizable();
        shown = dialog->image_label()->pixmap().size();
        // Escape ends the dialog, which lets the blocked click below return. Without it the test
        // would hang.
        QTest::keyClick(dialog, Qt::Key_Escape);
    };
    // The timer is set before the click because the click does not return while the dialog is
    // open. The timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, inspect);
    f.app->preview_btn->click();

    // An empty list shows that the click opened the page and did not end in the message about a
    // missing preview.
    QVERIFY(f.prompter().messages.empty());
    QCOMPARE(title, QStringLiteral("Ledgerine"));
    QCOMPARE(minimum, QSize(950, 720));
    QVERIFY(modal && resizable);
    // The page keeps its proportions inside 820 x 1200. Full height would need a width of 848,
    // which is too wide, so the width decides: 820 x 1980 / 1400 gives a height of 1159.
    QCOMPARE(shown, QSize(1400, 1980).scaled(820, 1200, Qt::KeepAspectRatio));
    QCOMPARE(shown.width(), 820);
}

QTEST_MAIN(GenerateTest)
#include "test_generate.moc"
