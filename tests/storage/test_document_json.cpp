// A document's own data as JSON: written from the form, read back strictly.

#include <QtTest>

#include "storage/document_json.h"

// Lets a ReceiptForm be stored in a QVariant, which addColumn() and QFETCH rely on.
Q_DECLARE_METATYPE(ReceiptForm)

namespace {

// Holds texts that careless writing or reading would alter: outer and doubled blanks, quotes, a CR
// LF, accents, and a character beyond U+FFFF. The other tests start from it as the known good
// document, so changing a value here can mean changing their expected texts.
ReceiptForm full_form()
{
    ReceiptForm form;
    form.business = { QStringLiteral(" Ade Stores "), QStringLiteral("Fresh every day"),
        QStringLiteral("12 Marina, Lagos"), QStringLiteral("ade@example.com"),
        QStringLiteral("0801 234 5678"), QStringLiteral("TIN-1"), QStringLiteral("RC 99"),
        QStringLiteral("ade.example.com"), QStringLiteral("Groceries \u2022 Provisions") };
    form.customer = { QStringLiteral("  zo\u00eb  o'neil "), QStringLiteral("08012345678") };
    form.header
        = { QStringLiteral("Proforma Invoice"), QStringLiteral("PRO-0042"), QDate(2025, 1, 31) };
    // Eight rows is the most a document may hold. Only rows 0 and 3 are filled, so the blank ones
    // between and after them must survive as well.
    form.items.resize(8);
    form.items[0] = { QStringLiteral("2"), QStringLiteral("Rice \"50kg\""), QStringLiteral("1,500"),
        QStringLiteral("3,000.00") };
    form.items[3] = { QString(), QStringLiteral("Delivery"), QString(), QString() };
    form.totals = { QStringLiteral(" 7.5"), QStringLiteral("3,000.00"), QStringLiteral("225.00"),
        QStringLiteral("3,225.00"), QStringLiteral("Three Thousand\nTwo Hundred") };
    form.payment = { true, QStringLiteral("Ade Stores Ltd"), QStringLiteral("0123456789"),
        QStringLiteral("First Bank") };
    form.notes = QStringLiteral("No refund.\r\nThank you \U0001F600");
    form.template_name = QStringLiteral("Premium Corporate");
    form.currency_name = QStringLiteral("GHS - Ghana Cedi");
    form.logo_path = QStringLiteral("/home/ade/logo \u00e9.png");
    return form;
}

} // namespace

class TestDocumentJson : public QObject {
    Q_OBJECT

private slots:
    void round_trip_keeps_every_field_data();
    void round_trip_keeps_every_field();
    void written_form_follows_the_schema();
    void members_it_does_not_know_are_passed_over();
    void bad_documents_are_refused_data();
    void bad_documents_are_refused();
    void bytes_that_are_not_a_document_are_refused_data();
    void bytes_that_are_not_a_document_are_refused();
};

void TestDocumentJson::round_trip_keeps_every_field_data()
{
    QTest::addColumn<ReceiptForm>("form");
    QTest::newRow("every field filled") << full_form();
    QTest::newRow("an empty form") << ReceiptForm {};
    ReceiptForm no_rows = full_form();
    no_rows.items.clear();
    // The account texts stay filled in, so the row shows that hiding the payment does not drop
    // them.
    no_rows.payment.show = false;
    QTest::newRow("no grid rows, payment hidden") << no_rows;
}

void TestDocumentJson::round_trip_keeps_every_field()
{
    QFETCH(ReceiptForm, form);
    const QByteArray bytes = document_json_bytes(form);
    const Result<ReceiptForm> read = document_from_json_bytes(bytes);
    QVERIFY2(read.ok(), qPrintable(read.error()));
    QVERIFY(*read == form);
    // Written again, the data is the same to the byte.
    QCOMPARE(document_json_bytes(*read), bytes);
}

void TestDocumentJson::written_form_follows_the_schema()
{
    const QByteArray bytes = document_json_bytes(full_form());
    // Plain ASCII with escapes, as every data file of the application.
    for (const char c : bytes)
        QVERIFY(static_cast<unsigned char>(c) < 0x80);
    QVERIFY(bytes.contains(R"("currency": "GHS - Ghana Cedi")"));
    QVERIFY(bytes.contains("\"name\": \"  zo\\u00eb  o'neil \""));

    const Json json = document_json(full_form());
    // Collected in the order they are written, so the comparison below fixes the order of the
    // members as well as their names.
    std::vector<std::string> keys;
    for (const auto &[key, value] : json.items())
        keys.push_back(key);
    const std::vector<std::string> expected { "schema", "version", "business", "customer",
        "document", "items", "totals", "vat_percent", "payment", "notes", "template", "currency",
        "logo_path" };
    QCOMPARE(keys, expected);
    QCOMPARE(json["schema"], Json("ledgerine-document"));
    QCOMPARE(json["version"], Json(1));
    QCOMPARE(json["document"]["date"], Json("2025-01-31"));
    QCOMPARE(json["document"]["type"], Json("Proforma Invoice"));
    // Blank rows are written too, which keeps an item's index equal to its place in the form.
    QCOMPARE(json["items"].size(), size_t(8));
    QCOMPARE(json["items"][0]["description"], Json("Rice \"50kg\""));
    QCOMPARE(json["payment"]["show"], Json(true));
    // Carried as the text that was typed, leading blank included; the number 7.5 would lose that.
    QCOMPARE(json["vat_percent"], Json(" 7.5"));
    // The logo is carried by its path only.
    QCOMPARE(QString::fromStdString(json["logo_path"].get<std::string>()), full_form().logo_path);
}

void TestDocumentJson::members_it_does_not_know_are_passed_over()
{
    Json json = document_json(full_form());
    // One stranger at the top level and one inside an object, so that both depths are covered.
    json["printed_by"] = "a later version";
    json["business"]["vat_registered"] = true;
    const Result<ReceiptForm> read = document_from_json(json);
    QVERIFY2(read.ok(), qPrintable(read.error()));
    QVERIFY(*read == full_form());
}

void TestDocumentJson::bad_documents_are_refused_data()
{
    // Each row changes one member of a good document (a JSON pointer and the new JSON value,
    // or nothing to remove it) and names the reason the reader must give.
    QTest::addColumn<QString>("pointer");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("reason");
    // An empty value removes the member, so a JSON null has to be spelled out as "null", as the
    // row for the document number does.
    const auto bad
        = [](const char *name, const char *pointer, const char *value, const char *reason) {
              QTest::newRow(name) << QString::fromUtf8(pointer) << QByteArray(value)
                                  << QString::fromUtf8(reason);
          };

    bad("no schema", "/schema", "",
        "The document data names no schema, so it is not a Ledgerine document.");
    bad("schema not a text", "/schema", "7",
        "The document data names no schema, so it is not a Ledgerine document.");
    bad("another schema", "/schema", R"("acme-invoice")",
        R"(The document data is of the schema "acme-invoice", not "ledgerine-document".)");
    bad("version 2", "/version", "2",
        "The document data is of version 2, from a newer Ledgerine; this version reads "
        "version 1 only.");
    // This is 2^64 - 1, the largest unsigned 64-bit number. Narrowed to a signed one it would turn
    // into -1 and get the message of the next row instead.
    bad("a version far beyond", "/version", "18446744073709551615",
        "The document data is of version 18446744073709551615, from a newer Ledgerine; this "
        "version reads version 1 only.");
    // Versions below 1 get a message of their own, without the words about a newer Ledgerine.
    bad("version -1", "/version", "-1",
        "The document data is of version -1; Ledgerine reads version 1 only.");
    bad("version 0", "/version", "0",
        "The document data is of version 0; Ledgerine reads version 1 only.");
    bad("version as text", "/version", R"("1")", "The document data has no version number.");
    bad("version not whole", "/version", "1.5", "The document data has no version number.");
    bad("no version", "/version", "", "The document data has no version number.");
    bad("business missing", "/business", "", R"("business" is missing.)");
    bad("business a list", "/business", "[]", R"("business" is an array where an object belongs.)");
    // A reason names the member by its path, with dots between names and, for list rows, an index
    // counted from 0, as in "items[2]".
    bad("a business text missing", "/business/tagline", "", R"("business.tagline" is missing.)");
    bad("customer name a number", "/customer/name", "42",
        R"("customer.name" is a number where a text belongs.)");
    bad("number null", "/document/number", "null",
        R"("document.number" is null where a text belongs.)");
    bad("date in the page's form", "/document/date", R"("31/01/2025")",
        R"("document.date" is not a date written yyyy-MM-dd: "31/01/2025".)");
    // The form is right but February has no 30th day, so matching the pattern of digits is not
    // enough.
    bad("date that does not exist", "/document/date", R"("2025-02-30")",
        R"("document.date" is not a date written yyyy-MM-dd: "2025-02-30".)");
    bad("items an object", "/items", "{}", R"("items" is an object where a list belongs.)");
    // Each of these rows is itself incomplete, so this reason can only come out if the count is
    // checked before the rows are read.
    bad("nine rows", "/items", "[{},{},{},{},{},{},{},{},{}]",
        R"("items" holds 9 rows; a document holds at most 8.)");
    bad("row a text", "/items/2", R"("Rice")",
        R"("items[2]" is a string where an object belongs.)");
    bad("row without its rate", "/items/0/rate", "", R"("items[0].rate" is missing.)");
    bad("amount a number", "/items/0/amount", "3000",
        R"("items[0].amount" is a number where a text belongs.)");
    bad("totals missing words", "/totals/amount_in_words", "",
        R"("totals.amount_in_words" is missing.)");
    bad("vat a number", "/vat_percent", "7.5",
        R"("vat_percent" is a number where a text belongs.)");
    bad("show as text", "/payment/show", R"("yes")",
        R"("payment.show" is a string where true or false belongs.)");
    bad("notes missing", "/notes", "", R"("notes" is missing.)");
    bad("logo as picture", "/logo_path", R"({"png": "iVBOR"})",
        R"("logo_path" is an object where a text belongs.)");
}

void TestDocumentJson::bad_documents_are_refused()
{
    QFETCH(QString, pointer);
    QFETCH(QByteArray, value);
    QFETCH(QString, reason);

    Json json = document_json(full_form());
    const Json::json_pointer at(pointer.toStdString());
    // Removing needs the parent and the last part of the pointer: "/business/tagline" erases
    // tagline from business. Setting the member to null would test another case, a wrong type
    // instead of a missing member.
    if (value.isEmpty())
        json[at.parent_pointer()].erase(at.back());
    else
        json[at] = Json::parse(value.toStdString());

    // The changed document goes through its bytes, so the parser and the member checks both take
    // part.
    const Result<ReceiptForm> read = document_from_json_bytes(json_file_bytes(json));
    QVERIFY(!read.ok());
    // The whole text is compared, so rewording a reason in the reader means changing its row as
    // well.
    QCOMPARE(read.error(), reason);
}

void TestDocumentJson::bytes_that_are_not_a_document_are_refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Only the beginning is compared, because the unreadable and oversized cases go on with
    // details that the rows do not fix.
    QTest::addColumn<QString>("reason_start");
    const QString not_json = QStringLiteral("The document data is not readable JSON: ");
    QTest::newRow("empty") << QByteArray() << not_json;
    // The cut takes the closing brace with it, so the object never ends.
    QTest::newRow("cut off") << document_json_bytes(full_form()).chopped(5) << not_json;
    // The byte FF occurs nowhere in UTF-8.
    QTest::newRow("not UTF-8") << QByteArray("{\"schema\": \"\xff\"}") << not_json;
    // This and the next row parse without trouble and are refused for their top-level type.
    QTest::newRow("a list") << QByteArray("[1, 2]")
                            << QStringLiteral("The document data is an array, not an object.");
    QTest::newRow("a text") << QByteArray(R"("ledgerine-document")")
                            << QStringLiteral("The document data is a string, not an object.");
    // Refused by its size before any parsing, valid JSON though it is.
    QByteArray huge = document_json_bytes(full_form());
    // JSON allows blanks after the opening brace. Adding as many as the whole limit puts the
    // document over it, whatever the limit is set to.
    huge.insert(1, QByteArray(kMaxDocumentJsonBytes, ' '));
    QTest::newRow("over the size limit") << huge << QStringLiteral("The document data takes ");
}

void TestDocumentJson::bytes_that_are_not_a_document_are_refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason_start);
    const Result<ReceiptForm> read = document_from_json_bytes(bytes);
    QVERIFY(!read.ok());
    QVERIFY2(read.error().startsWith(reason_start), qPrintable(read.error()));
}

QTEST_GUILESS_MAIN(TestDocumentJson)
#include "test_document_json.moc"
