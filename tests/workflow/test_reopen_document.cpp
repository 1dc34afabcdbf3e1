// Reopening a document from its PDF, and what the PDF carries for it, without a window.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include "render/pdf_writer.h"
#include "storage/document_json.h"
#include "workflow/document_pdf_contents.h"
#include "workflow/generation.h"
#include "workflow/page_from_form.h"
#include "workflow/reopen_document.h"

namespace {

// Checks that a PDF carries its form as an attached JSON file and that reopening it gives a new
// draft. Most tests build a PDF in memory from a tiny picture and a chosen attachment, then read
// it through document_draft_from_pdf, or through reopen_document when a file on disk matters. One
// goes through generate_document to prove that real output can be reopened. The refusal tests
// alter one thing at a time and compare the start of the error. This date differs from the form's
// own, so a draft that kept the old date would be caught.
const QDate kToday(2025, 3, 14);

ReceiptForm filled_form()
{
    ReceiptForm form;
    // The outer spaces are deliberate data: a reopened draft has to return them as typed, while
    // the PDF's metadata shows them trimmed.
    form.business.business_name = QStringLiteral("  Ade Stores ");
    form.business.tagline = QStringLiteral("Fresh every day");
    form.customer = { QStringLiteral("  ada  okafor "), QStringLiteral("0803") };
    form.header = { QStringLiteral("Invoice"), QStringLiteral("INV-0007"), QDate(2025, 1, 30) };
    form.items.resize(8);
    form.items[0] = { QStringLiteral("2"), QStringLiteral("Rice"), QStringLiteral("1500"),
        QStringLiteral("3,000.00") };
    // These totals do not follow from the item row, which would give 3,000.00, 225.00 and
    // 3,225.00. Code that recalculated them instead of carrying the text would fail the
    // comparisons.
    form.totals = { QStringLiteral("7.5"), QStringLiteral("3,001.00"), QStringLiteral("225.07"),
        QStringLiteral("3,226.07"), QStringLiteral("Three Thousand") };
    form.payment = { true, QStringLiteral("Ade"), QStringLiteral("0123"), QStringLiteral("GTB") };
    form.notes = QStringLiteral("Thank you");
    form.template_name = QStringLiteral("Minimal Clean");
    form.currency_name = QStringLiteral("NGN - Nigerian Naira");
    form.logo_path = QStringLiteral("/nowhere/logo.png");
    return form;
}

// A white page picture of 2 x 3 pixels, 8-bit RGB: the data file, not the page, is what these
// tests read.
QByteArray small_png()
{
    return QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAIAAAADCAIAAAA2iEnWAAAADklEQVR4nGP4DwYM"
                                  "KBQAvFgR71PJ/rgAAAAASUVORK5CYII=");
}

// If encoding fails the result is an empty array. The tests that use it then fail on reading the
// PDF or on the expected reason.
QByteArray pdf_with(std::vector<PdfAttachment> attachments)
{
    PdfContents contents;
    contents.attachments = std::move(attachments);
    const Result<QByteArray> pdf = encode_pdf(small_png(), contents);
    return pdf ? *pdf : QByteArray();
}

// The number is passed separately from the form, so here the form's own is given and the data
// holds it unchanged.
QByteArray pdf_of(const ReceiptForm &form)
{
    return pdf_with({ document_data_attachment(form, form.header.number) });
}

// Puts any bytes under the name that the reader looks for, so a test can attach data that
// document_data_attachment would not produce.
PdfAttachment data_file(const QByteArray &bytes)
{
    PdfAttachment file;
    file.name = kDocumentDataFileName;
    file.bytes = bytes;
    return file;
}

// A PDF whose data is a good document's with one member changed, named by a JSON pointer.
QByteArray pdf_with_data_member(const char *pointer, const Json &value)
{
    Json json = document_json(filled_form());
    // The pointer can reach nested members, such as "/document/type". One that names no existing
    // member adds it instead of failing, so a misspelt pointer would leave the good value in
    // place.
    json[Json::json_pointer(pointer)] = value;
    return pdf_with({ data_file(json_file_bytes(json)) });
}

} // namespace

class TestReopenDocument : public QObject {
    Q_OBJECT

private slots:
    void a_document_comes_back_as_a_new_draft();
    void a_generated_document_carries_its_form();
    void documents_that_cannot_be_reopened_data();
    void documents_that_cannot_be_reopened();
    void files_that_cannot_be_read_data();
    void files_that_cannot_be_read();
    void metadata_describes_the_document();
    void data_file_holds_the_number_it_went_out_under();
};

void TestReopenDocument::a_document_comes_back_as_a_new_draft()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipt.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pdf_of(filled_form()));
    // Closing flushes the PDF to disk before it is opened again by path.
    file.close();

    const Result<ReceiptForm> draft = reopen_document(path, kToday);
    QVERIFY2(draft.ok(), qPrintable(draft.error()));
    ReceiptForm expected = filled_form();
    // Just two fields differ from the original: the number is blank, so that the new document does
    // not repeat the old one, and the date is today's.
    expected.header.number.clear();
    expected.header.date = kToday;
    QVERIFY(*draft == expected);
}

void TestReopenDocument::a_generated_document_carries_its_form()
{
    QTemporaryDir root;
    const GenerationPlaces places { root.filePath(QStringLiteral("out")),
        root.filePath(QStringLiteral("data")),
        root.filePath(QStringLiteral("data/receipt_history.json")) };
    // The counter and the history are kept in this folder, so it is made before generation starts.
    QVERIFY(QDir().mkpath(places.data_folder));
    PageLogoCache logos;
    ReceiptForm form = filled_form();
    // A blank number makes generation draw one. With no counter in the folder yet, it is INV-0001.
    form.header.number.clear();
    const QDateTime now(QDate(2025, 1, 31), QTime(17, 45, 2));
    const GenerationOutcome outcome = generate_document(form, now, places, logos);
    QVERIFY2(outcome.ok(), qPrintable(outcome.reason));

    QFile pdf(outcome.files.pdf);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // The data as generated holds the number drawn for it.
    const Result<QByteArray> data = read_pdf_attachment(bytes, kDocumentDataFileName);
    QVERIFY2(data.ok(), qPrintable(data.error()));
    const Result<ReceiptForm> carried = document_from_json_bytes(*data);
    QVERIFY2(carried.ok(), qPrintable(carried.error()));
    QCOMPARE(carried->header.number, QStringLiteral("INV-0001"));

    const Result<ReceiptForm> draft = reopen_document(outcome.files.pdf, kToday);
    QVERIFY2(draft.ok(), qPrintable(draft.error()));
    // The form's number is still blank, as generation does not change the form passed to it. Only
    // the date needs adjusting to match the draft.
    form.header.date = kToday;
    QVERIFY(*draft == form);
}

void TestReopenDocument::documents_that_cannot_be_reopened_data()
{
    QTest::addColumn<QByteArray>("pdf");
    // Each reason is matched as the start of the error. Those ending in a colon and a space leave
    // the detail that follows open.
    QTest::addColumn<QString>("reason");

    QTest::newRow("a PDF without the data")
        << pdf_with({}) << QStringLiteral("The PDF carries no file named ledgerine-document.json.");
    // Having an attachment is not enough: it is looked up by name, and the error is the same as
    // for a PDF with none.
    PdfAttachment other;
    other.name = QStringLiteral("invoice.xml");
    other.bytes = "<Invoice/>";
    QTest::newRow("a PDF with other files only") << pdf_with(
        { other }) << QStringLiteral("The PDF carries no file named ledgerine-document.json.");
    QTest::newRow("data of a later version")
        << pdf_with_data_member("/version", 2)
        << QStringLiteral("The document data is of version 2, from a newer Ledgerine; this "
                          "version reads version 1 only.");
    QTest::newRow("data of another program")
        << pdf_with_data_member("/schema", "acme-invoice")
        << QStringLiteral(
               "The document data is of the schema \"acme-invoice\", not \"ledgerine-document\".");
    QTest::newRow("a template this version does not offer")
        << pdf_with_data_member("/template", "Gold Leaf")
        << QStringLiteral(
               "The document's template \"Gold Leaf\" is not one that Ledgerine offers.");
    QTest::newRow("a currency this version does not offer")
        << pdf_with_data_member("/currency", "XAU - Gold")
        << QStringLiteral(
               "The document's currency \"XAU - Gold\" is not one that Ledgerine offers.");
    // The form writes this type as "Invoice", so the comparison is case-sensitive.
    QTest::newRow("a type written otherwise")
        << pdf_with_data_member("/document/type", "invoice")
        << QStringLiteral("The document's type \"invoice\" is not one that Ledgerine offers.");
    QTest::newRow("data of the wrong kind") << pdf_with_data_member(
        "/items", "Rice") << QStringLiteral("\"items\" is a string where a list belongs.");
    QTest::newRow("data that is not JSON")
        << pdf_with({ data_file("{\"schema\": ") })
        << QStringLiteral("The document data is not readable JSON: ");
    // One byte over the limit, 1048577 spaces, is the smallest size to be refused. Spaces alone
    // are not JSON either, so this reason shows that the size is checked before parsing.
    QTest::newRow("data over the size limit")
        << pdf_with({ data_file(QByteArray(kMaxDocumentJsonBytes + 1, ' ')) })
        << QStringLiteral("The PDF's file ledgerine-document.json is larger than 1048576 bytes.");
    QTest::newRow("not a PDF") << QByteArray("PK\x03\x04 a zip file")
                               << QStringLiteral("The PDF could not be read: ");
    QTest::newRow("an empty file") << QByteArray() << QStringLiteral("The PDF could not be read: ");
    // A PDF's cross-reference data and trailer stand at its end, so the first half has lost what a
    // reader needs to find the objects.
    const QByteArray whole = pdf_of(filled_form());
    QTest::newRow("a PDF cut short")
        << whole.left(whole.size() / 2) << QStringLiteral("The PDF could not be read: ");
}

void TestReopenDocument::documents_that_cannot_be_reopened()
{
    QFETCH(QByteArray, pdf);
    QFETCH(QString, reason);
    const Result<ReceiptForm> draft = document_draft_from_pdf(pdf, kToday);
    QVERIFY(!draft.ok());
    QVERIFY2(draft.error().startsWith(reason), qPrintable(draft.error()));
}

void TestReopenDocument::files_that_cannot_be_read_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QStringLiteral("gone.pdf") << QStringLiteral("There is no file ");
    // This message starts with the quoted path, so only the quotation mark is fixed here. The test
    // checks the path itself separately.
    QTest::newRow("a folder") << QStringLiteral("folder.pdf") << QStringLiteral("\"");
}

void TestReopenDocument::files_that_cannot_be_read()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // The folder is made for both rows, but only the second asks for it. Its .pdf name shows that
    // the ending alone does not make it readable.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.pdf")));
    const QString path = dir.filePath(name);
    const Result<ReceiptForm> draft = reopen_document(path, kToday);
    QVERIFY(!draft.ok());
    QVERIFY2(draft.error().startsWith(reason), qPrintable(draft.error()));
    QVERIFY2(draft.error().contains(QDir::toNativeSeparators(path)), qPrintable(draft.error()));
}

void TestReopenDocument::metadata_describes_the_document()
{
    // A fixed offset of one hour from UTC keeps the result independent of the time zone of the
    // machine.
    const QDateTime created(QDate(2025, 1, 31), QTime(17, 45, 2), QTimeZone(3600));
    const PdfMetadata metadata
        = document_metadata(page_data_of(filled_form(), QStringLiteral("INV-0007")), created);
    // The customer was typed as "  ada  okafor ". The title has the inner spaces reduced to one
    // and each word capitalised, and the document type in capitals.
    QCOMPARE(metadata.title, QStringLiteral("INVOICE INV-0007 \u2013 Ada Okafor"));
    QCOMPARE(metadata.author, QStringLiteral("Ade Stores"));
    // The amount agrees with the total typed in the form, not with the 3,225.00 that the item row
    // would give.
    QCOMPARE(metadata.subject, QStringLiteral("\u20a63,226.07"));
    QCOMPARE(metadata.creator, PdfMetadata::ledgerine_producer());
    QCOMPARE(metadata.producer, PdfMetadata::ledgerine_producer());
    QVERIFY(metadata.producer.startsWith(QStringLiteral("Ledgerine ")));
    QCOMPARE(metadata.created, created);
    QCOMPARE(metadata.language, QStringLiteral("en"));
}

void TestReopenDocument::data_file_holds_the_number_it_went_out_under()
{
    ReceiptForm form = filled_form();
    form.header.number.clear(); // drawn at generation
    // The number given here goes into the data while the form keeps its blank one. That is why the
    // form must be given INV-0012 before the two can be compared.
    const PdfAttachment file = document_data_attachment(form, QStringLiteral("INV-0012"));
    QCOMPARE(file.name, QStringLiteral("ledgerine-document.json"));
    QCOMPARE(file.mime_type, QStringLiteral("application/json"));
    const Result<ReceiptForm> carried = document_from_json_bytes(file.bytes);
    QVERIFY2(carried.ok(), qPrintable(carried.error()));
    form.header.number = QStringLiteral("INV-0012");
    QVERIFY(*carried == form);
}

QTEST_GUILESS_MAIN(TestReopenDocument)
#include "test_reopen_document.moc"
