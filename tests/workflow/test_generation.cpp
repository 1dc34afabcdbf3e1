// Generation without a window: the form value in, files, counter and history out.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "render/receipt_page.h"
#include "storage/json_file.h"
#include "support_generation.h"
#include "workflow/generation.h"
#include "workflow/page_from_form.h"

// Drives generate_document from a filled form to its results on disk: the PNG and PDF, the number
// counter and the JSON history. Each test has its own Places, whose folders and logo cache are
// shared by the calls made through it, so a second call meets the counter and history left by the
// first. The clock is a constant, which makes file names and times predictable. The failure tests
// also pin the order of the steps: draw a number, check the form, write the files, add the history
// record. The last test covers page_data_of alone.
Q_DECLARE_METATYPE(ReceiptForm)

namespace {

// File names and record times come from this moment: it gives receipt_20250131_174502 and
// "2025-01-31 17:45:02". Changing it means changing those expected strings too.
const QDateTime kNow(QDate(2025, 1, 31), QTime(17, 45, 2));

// One temporary data and output folder per test.
struct Places : ScratchPlaces {
    GenerationOutcome generate(const ReceiptForm &form)
    {
        return generate_document(form, kNow, places, logos);
    }
    // The file does not exist until a number is drawn, unless a test writes it first. It holds the
    // next number to give out, not the last one given.
    QString counter_file() const { return places.data_folder + QStringLiteral("/inv_counter.txt"); }
    Json history() const { return read_json_file(places.history_file).value; }
};

// A missing file and an empty one both give an empty array, so tests of absence use
// QFileInfo::exists instead.
QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data, and runs it once for each
// row that slot adds.
class TestGeneration : public QObject {
    Q_OBJECT

private slots:
    void writes_both_files_and_the_record();
    void never_replaces_a_document_of_the_same_second();
    void uses_a_typed_number_without_drawing();
    void refused_forms_write_nothing_but_keep_the_drawn_number_data();
    void refused_forms_write_nothing_but_keep_the_drawn_number();
    void unusable_number_names_the_grid_row();
    void counter_that_is_not_a_number_stops_before_the_checks();
    void history_that_cannot_take_the_record_names_the_files();
    void page_data_is_the_form_trimmed_data();
    void page_data_is_the_form_trimmed();
};

void TestGeneration::writes_both_files_and_the_record()
{
    Places p;
    const GenerationOutcome outcome = p.generate(filled_form());
    QVERIFY2(outcome.ok(), qPrintable(outcome.reason));
    QCOMPARE(outcome.drawn_number, QStringLiteral("INV-0001"));
    // With no counter file the first draw gives 1, and 2 is stored for the next document.
    QCOMPARE(file_bytes(p.counter_file()).trimmed(), QByteArray("2"));

    // The year and month folders follow the time of generation, 31 January 2025, and not the date
    // on the document.
    const QString folder = p.places.output_folder + QStringLiteral("/2025/01-Jan/");
    QCOMPARE(outcome.files.png,
        QDir::toNativeSeparators(folder + QStringLiteral("receipt_20250131_174502.png")));
    QCOMPARE(outcome.files.pdf,
        QDir::toNativeSeparators(folder + QStringLiteral("receipt_20250131_174502.pdf")));
    // An unreadable picture would give a null QImage of size 0 x 0, so this also proves that the
    // PNG decodes.
    QCOMPARE(QImage(outcome.files.png).size(), QSize(kPageWidth, kPageHeight));
    QVERIFY(file_bytes(outcome.files.pdf).startsWith("%PDF-"));

    const Json history = p.history();
    QVERIFY(history.is_array());
    QCOMPARE(history.size(), size_t(1));
    // The amounts follow from the filled form: 7.5% of 3,000.00 is 225.00, and together they make
    // 3,225.00. The document's date, 30/01/2025, stays separate from the time of generation a day
    // later.
    const HistoryRecord expected { QStringLiteral("2025-01-31 17:45:02"),
        QStringLiteral("INV-0001"), QStringLiteral("INVOICE"), QStringLiteral("Premium Corporate"),
        QStringLiteral("NGN - Nigerian Naira"), QStringLiteral("\u20A6"),
        QStringLiteral("Mary O'Neil"), QStringLiteral("30/01/2025"), QStringLiteral("3,000.00"),
        QStringLiteral("7.5"), QStringLiteral("225.00"), QStringLiteral("3,225.00"),
        outcome.files.png, outcome.files.pdf };
    QVERIFY(history[0] == history_record_json(expected));
}

void TestGeneration::never_replaces_a_document_of_the_same_second()
{
    Places p;
    const GenerationOutcome first = p.generate(filled_form());
    // Read before the second call, so that any change to the first picture shows in the later
    // comparison.
    const QByteArray first_png = file_bytes(first.files.png);
    // Both calls use kNow, so the base name is already taken. The PNG and the PDF get the same
    // suffix, _2, and stay recognisable as a pair.
    const GenerationOutcome second = p.generate(filled_form());
    QVERIFY(second.ok());
    QVERIFY(second.files.png.endsWith(QStringLiteral("receipt_20250131_174502_2.png")));
    QVERIFY(second.files.pdf.endsWith(QStringLiteral("receipt_20250131_174502_2.pdf")));
    QCOMPARE(second.drawn_number, QStringLiteral("INV-0002"));
    QCOMPARE(file_bytes(first.files.png), first_png);
    QCOMPARE(p.history().size(), size_t(2));
}

void TestGeneration::uses_a_typed_number_without_drawing()
{
    Places p;
    ReceiptForm form = filled_form();
    // The spaces are trimmed before the number is recorded. As the field is not blank, the counter
    // is not touched and its file is never created.
    form.header.number = QStringLiteral("  CUSTOM-7 ");
    const GenerationOutcome outcome = p.generate(form);
    QVERIFY(outcome.ok());
    QVERIFY(outcome.drawn_number.isEmpty());
    QVERIFY(!QFileInfo::exists(p.counter_file()));
    QVERIFY(p.history()[0]["invoice_number"] == "CUSTOM-7");
}

void TestGeneration::refused_forms_write_nothing_but_keep_the_drawn_number_data()
{
    QTest::addColumn<ReceiptForm>("form");
    QTest::addColumn<int>("kind");
    using Kind = GenerationOutcome::Kind;
    ReceiptForm no_business = filled_form();
    // Spaces alone count as no name, like the tab in the customer row below.
    no_business.business.business_name = QStringLiteral("   ");
    QTest::newRow("blank business") << no_business << int(Kind::missing_business_name);
    ReceiptForm no_customer = filled_form();
    no_customer.customer.name = QStringLiteral("\t");
    QTest::newRow("blank customer") << no_customer << int(Kind::missing_customer_name);
    ReceiptForm no_items = filled_form();
    // Eight rows that are all blank are the same as having no items.
    no_items.items.assign(8, ItemRow {});
    QTest::newRow("empty grid") << no_items << int(Kind::missing_items);
    // Two things are missing here, the business name and the items. The expected kind shows that
    // the name is reported first.
    ReceiptForm both = no_items;
    both.business.business_name.clear();
    QTest::newRow("business asked first") << both << int(Kind::missing_business_name);
}

void TestGeneration::refused_forms_write_nothing_but_keep_the_drawn_number()
{
    QFETCH(ReceiptForm, form);
    QFETCH(int, kind);
    Places p;
    const GenerationOutcome outcome = p.generate(form);
    QCOMPARE(int(outcome.kind), kind);
    // The number was taken before the checks and is handed back for the form to keep.
    QCOMPARE(outcome.drawn_number, QStringLiteral("INV-0001"));
    // Even the output folder must not exist, so the checks have to run before any folder is made.
    QVERIFY(outcome.files.png.isEmpty());
    QVERIFY(!QFileInfo::exists(p.places.output_folder));
    QVERIFY(!QFileInfo::exists(p.places.history_file));
}

void TestGeneration::unusable_number_names_the_grid_row()
{
    Places p;
    ReceiptForm form = filled_form();
    // Index 4 is named as row 5 because the message counts rows from one. 1e999 is written like a
    // number but lies beyond the range of a double, which ends near 1.8e308.
    form.items[4]
        = { QStringLiteral("1"), QStringLiteral("Oil"), QStringLiteral("1e999"), QString() };
    const GenerationOutcome outcome = p.generate(form);
    QCOMPARE(outcome.kind, GenerationOutcome::Kind::unusable_number);
    QCOMPARE(outcome.reason,
        QStringLiteral("The rate in row 5 of the item table (1e999) is not a usable number.\n"
                       "Please correct it and generate the receipt again."));
    QVERIFY(!QFileInfo::exists(p.places.output_folder));

    // The grid is checked first; a usable grid leaves the VAT rate to be checked.
    form.totals.vat_percent = QStringLiteral(" nan ");
    QVERIFY(p.generate(form).reason.startsWith(QStringLiteral("The rate in row 5")));
    // Blanking the row removes the first error, so the same form now reaches the VAT check. Its
    // message quotes the value trimmed, as (nan).
    form.items[4] = {};
    const GenerationOutcome vat = p.generate(form);
    QCOMPARE(vat.kind, GenerationOutcome::Kind::unusable_number);
    QCOMPARE(vat.reason,
        QStringLiteral("The VAT % (nan) is not a usable number.\nPlease correct it and generate "
                       "the receipt again."));
    QVERIFY(!QFileInfo::exists(p.places.output_folder));
}

void TestGeneration::counter_that_is_not_a_number_stops_before_the_checks()
{
    Places p;
    QFile counter(p.counter_file());
    QVERIFY(counter.open(QIODevice::WriteOnly));
    counter.write("twelve");
    // The text must be on disk before generation opens the file by its path.
    counter.close();
    ReceiptForm form = filled_form();
    // The blank name would be refused as well. Getting number_not_drawn instead proves that the
    // counter is read before the form is checked.
    form.business.business_name.clear();
    const GenerationOutcome outcome = p.generate(form);
    QCOMPARE(outcome.kind, GenerationOutcome::Kind::number_not_drawn);
    QVERIFY(outcome.counter_error.has_value());
    QCOMPARE(outcome.counter_error->kind, CounterError::Kind::NotANumber);
    QVERIFY(outcome.drawn_number.isEmpty());
    // The unreadable counter stays as found; restarting it at 1 could give out numbers already
    // used.
    QCOMPARE(file_bytes(p.counter_file()), QByteArray("twelve"));
}

void TestGeneration::history_that_cannot_take_the_record_names_the_files()
{
    Places p;
    QFile history(p.places.history_file);
    QVERIFY(history.open(QIODevice::WriteOnly));
    // This is valid JSON but an object, so there is no list to append the record to.
    history.write("{\"not\": \"a list\"}");
    history.close();
    const GenerationOutcome outcome = p.generate(filled_form());
    QCOMPARE(outcome.kind, GenerationOutcome::Kind::failed);
    // The history is updated after the files are written. A failure there leaves both files in
    // place, and the reason has to tell the user where they are.
    QVERIFY(QFileInfo::exists(outcome.files.png));
    QVERIFY(QFileInfo::exists(outcome.files.pdf));
    QVERIFY(
        outcome.reason.startsWith(QStringLiteral("The receipt history could not be updated: ")));
    QVERIFY(outcome.reason.endsWith(QStringLiteral("\nThe PNG and PDF were saved to:\n")
        + outcome.files.png + QStringLiteral("\n") + outcome.files.pdf));
    QCOMPARE(file_bytes(p.places.history_file), QByteArray("{\"not\": \"a list\"}"));
}

void TestGeneration::page_data_is_the_form_trimmed_data()
{
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("bank");
    // The details are shown only when they were asked for and at least one of them is not blank
    // after trimming.
    QTest::addColumn<bool>("shown");
    QTest::newRow("asked, one detail") << true << QStringLiteral(" GTBank ") << true;
    QTest::newRow("asked, details blank") << true << QStringLiteral("  ") << false;
    QTest::newRow("not asked") << false << QStringLiteral("GTBank") << false;
}

void TestGeneration::page_data_is_the_form_trimmed()
{
    QFETCH(bool, asked);
    QFETCH(QString, bank);
    QFETCH(bool, shown);
    ReceiptForm form = filled_form();
    form.payment = { asked, QString(), QString(), bank };
    // Lines break at "\r\n", "\n" and the Unicode line separator U+2028. Each piece is trimmed and
    // blank ones are dropped, which leaves three.
    form.notes = QStringLiteral(" one \r\n\r\n two\u2028three \n  ");
    form.business.cac_number = QStringLiteral(" RC 1 ");
    const ReceiptPageData page = page_data_of(form, QStringLiteral("INV-0009"));
    QCOMPARE(page.show_payment_details, shown);
    QCOMPARE(page.bank_name, bank.trimmed());
    QCOMPARE(page.business_name, QStringLiteral("Ade Stores"));
    QCOMPARE(page.cac_number, QStringLiteral("RC 1"));
    QCOMPARE(page.customer_name, QStringLiteral("Mary O'Neil"));
    QCOMPARE(page.document_type, QStringLiteral("INVOICE"));
    QCOMPARE(page.document_number, QStringLiteral("INV-0009"));
    QCOMPARE(page.day + page.month + page.year, QStringLiteral("30012025"));
    QCOMPARE(page.note_lines,
        QStringList({ QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three") }));
    QCOMPARE(page.items.size(), size_t(1)); // the filled row only
    QCOMPARE(page.gross_total, 3225.0);
    QCOMPARE(page.style, get_template_style(QStringLiteral("Premium Corporate")));
}

QTEST_GUILESS_MAIN(TestGeneration)
#include "test_generation.moc"
