// The history as a CSV file for spreadsheet programs.

#include <QtTest>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "storage/history_csv.h"
#include "support_storage_files.h"

using storage_files::bytes_of;
using storage_files::put;

namespace {

// Kept apart from the header so that a test can expect the mark and then step over it with
// mid(kBom.size()) before it splits the rows.
const QByteArray kBom("\xEF\xBB\xBF");

// Fifteen names and the "\r\n" that ends the row. The order matters: the LibreOffice test reads
// its cells by position, for example 7 for the customer and 9 for the subtotal.
const QByteArray kHeader("Receipt,Generated At,Document Type,Template,Currency,Currency Symbol,"
                         "Document No,Customer Name,Invoice Date,Subtotal,VAT %,VAT Amount,"
                         "Gross Total,PNG Path,PDF Path\r\n");

// The macro is joined to the file name while compiling, so the build has to define it as a string
// literal. The caller gets a fresh copy on each call and may change it, as the LibreOffice test
// does.
Json history_file()
{
    return parse_json_bytes(
        bytes_of(QStringLiteral(LEDGERINE_TEST_DATA_DIR "/receipt_history.json")))
        .value;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once per row.
class TestHistoryCsv : public QObject {
    Q_OBJECT

private slots:
    void three_records_newest_first();
    void fields_are_quoted_and_guarded_data();
    void fields_are_quoted_and_guarded();
    void missing_keys_give_the_dialogs_values();
    void content_that_is_not_a_list_of_records_data();
    void content_that_is_not_a_list_of_records();
    void opens_in_libreoffice();
};

// Compares raw bytes, so quoting, encoding, line ends and row order are all pinned. The receipt
// number counts the rows from the top, so the newest record is 1.
void TestHistoryCsv::three_records_newest_first()
{
    const Result<QByteArray> csv = history_csv_from_json(history_file());
    QVERIFY2(csv.ok(), qPrintable(csv.error()));
    QVERIFY2(csv->startsWith(QByteArray(kBom + kHeader)), csv->constData());
    // Splitting at '\n' alone works because no field in this data holds a line break; a quoted one
    // would add a part and upset the count.
    const QList<QByteArray> rows = csv->mid(kBom.size()).split('\n');
    // Header, three records and the empty rest after the last "\r\n".
    QCOMPARE(rows.size(), 5);
    QVERIFY(rows.last().isEmpty());
    // The split takes away only the '\n', so each row must still end in '\r'. The empty last part
    // is left out.
    for (qsizetype k = 0; k + 1 < rows.size(); ++k)
        QVERIFY(rows[k].endsWith('\r'));
    // Shows bare and quoted fields side by side: "1,234.50" is quoted for its comma, " 7.5" for
    // its leading blank, and 92.59 needs nothing. The quotes around B are doubled inside a quoted
    // field. The symbol is a euro sign beside a naira currency name, so it comes from the record
    // and is not derived from the name.
    QCOMPARE(rows[1],
        QByteArray("1,2025-01-31 17:45:03,INVOICE,Classic Blue,NGN - Nigerian Naira,\xE2\x82\xAC,"
                   "INV-0003,\"Bola \"\"B\"\" Ade\",31/01/2025,\"1,234.50\",\" 7.5\",92.59,"
                   "\"1,327.09\",/out/2025/01-Jan/receipt_20250131_174503.png,"
                   "/out/2025/01-Jan/receipt_20250131_174503.pdf\r"));
    QVERIFY(rows[2].startsWith("2,2025-01-31 17:45:02,"));
    // The commas on both sides show that a letter outside ASCII does not cause quoting by itself.
    QVERIFY(rows[2].contains(",\xC3\x89mile Zola,"));
    QVERIFY(rows[3].startsWith("3,2025-01-31 17:45:01,"));
    QVERIFY(rows[3].contains(",\xE2\x82\xA6,INV-0001,"));
}

// Two separate rules are covered: quoting, which keeps the CSV readable, and a leading apostrophe,
// which keeps a spreadsheet from running a text as a formula. A field can need either, both or
// neither.
void TestHistoryCsv::fields_are_quoted_and_guarded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("field");
    QTest::newRow("plain") << QStringLiteral("INV-0001") << QByteArray("INV-0001");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("non-ASCII") << QStringLiteral("\u20a6 Zo\u00eb")
                               << QByteArray("\xE2\x82\xA6 Zo\xC3\xAB");
    QTest::newRow("comma") << QStringLiteral("1,234.50") << QByteArray("\"1,234.50\"");
    QTest::newRow("quotes doubled")
        << QStringLiteral("say \"hi\"") << QByteArray("\"say \"\"hi\"\"\"");
    QTest::newRow("line break") << QStringLiteral("two\nlines") << QByteArray("\"two\nlines\"");
    QTest::newRow("leading blank kept") << QStringLiteral(" 7.5") << QByteArray("\" 7.5\"");
    QTest::newRow("formula") << QStringLiteral("=SUM(A1:A9)") << QByteArray("'=SUM(A1:A9)");
    // The blanks make this a phone number and not an amount, so the leading plus is guarded.
    QTest::newRow("plus") << QStringLiteral("+234 803 000 1111")
                          << QByteArray("'+234 803 000 1111");
    // Starting like a number is not enough: the whole text has to be one to escape the apostrophe.
    QTest::newRow("minus") << QStringLiteral("-1+2") << QByteArray("'-1+2");
    // An apostrophe here would turn the amount into text, which a sheet cannot add up.
    QTest::newRow("negative amount") << QStringLiteral("-2.50") << QByteArray("-2.50");
    // Grouped digits still count as a number, so there is no apostrophe, but the comma calls for
    // quotes.
    QTest::newRow("signed grouped amount") << QStringLiteral("+1,500") << QByteArray("\"+1,500\"");
    // Left as it is because a lone dash is also what the export writes for missing text.
    QTest::newRow("lone dash") << QStringLiteral("-") << QByteArray("-");
    QTest::newRow("dash before letters") << QStringLiteral("-x") << QByteArray("'-x");
    QTest::newRow("at") << QStringLiteral("@cmd") << QByteArray("'@cmd");
    QTest::newRow("tab") << QStringLiteral("\t=1") << QByteArray("'\t=1");
    // Needs both rules. The apostrophe goes inside the quotes, where it becomes the first
    // character of the cell.
    QTest::newRow("carriage return") << QStringLiteral("\r=1") << QByteArray("\"'\r=1\"");
    QTest::newRow("formula with a comma") << QStringLiteral("=HYPERLINK(\"x\",\"y\")")
                                          << QByteArray("\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\"");
    // Only the start of the text decides about the apostrophe.
    QTest::newRow("sign inside is harmless") << QStringLiteral("a=b-c") << QByteArray("a=b-c");
}

void TestHistoryCsv::fields_are_quoted_and_guarded()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, field);
    QCOMPARE(csv_field(text), field);
}

// An absent key and a null are different: absent texts give "-" and absent amounts "0.00", while
// the null VAT rate gives an empty field. The subtotal stored as the number 12 is written as 12,
// without decimals added.
void TestHistoryCsv::missing_keys_give_the_dialogs_values()
{
    const Json history
        = Json::parse(R"([{"customer_name": "Ada", "subtotal": 12, "vat_percent": null}])");
    const Result<QByteArray> csv = history_csv_from_json(history);
    QVERIFY(csv.ok());
    QCOMPARE(*csv,
        kBom + kHeader + "1,-,-,-,NGN - Nigerian Naira,\xE2\x82\xA6,-,Ada,-,12,,0.00,0.00,-,-\r\n");
    // No records: the header alone.
    QCOMPARE(*history_csv_from_json(Json::array()), kBom + kHeader);
}

// Each reason is only a fragment of the expected message, so the rest of the wording may change.
void TestHistoryCsv::content_that_is_not_a_list_of_records_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("an object") << QByteArray("{\"a\": 1}") << QStringLiteral("an object instead");
    QTest::newRow("a number") << QByteArray("42") << QStringLiteral("a number instead");
    // The empty object passes as a record; the text after it is the one refused. Records are
    // counted from 1 in the list's own order here, not newest first.
    QTest::newRow("a record that is text")
        << QByteArray("[{}, \"x\"]") << QStringLiteral("Record 2");
}

// The contents are all valid JSON, so parsing succeeds and only the shape can cause the error.
void TestHistoryCsv::content_that_is_not_a_list_of_records()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const Result<QByteArray> csv = history_csv_from_json(Json::parse(content.toStdString()));
    QVERIFY(!csv.ok());
    QVERIFY2(csv.error().contains(reason), qPrintable(csv.error()));
}

// Checks the file with a real spreadsheet program: LibreOffice converts it to HTML, and the cells
// are read back from the table.
void TestHistoryCsv::opens_in_libreoffice()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed");
    Json history = history_file();
    // The first record in the list is the oldest, so this name comes out in the last row, rows[3].
    history[0]["customer_name"] = "=1+1";
    const Result<QByteArray> csv = history_csv_from_json(history);
    QVERIFY(csv.ok());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.csv"));
    QVERIFY(put(path, *csv));
    // Comma-separated, double quotes, UTF-8: what the import dialog offers for this file.
    QProcess convert;
    // A profile inside the temporary folder keeps the run apart from the user's own settings and
    // from a LibreOffice that is already open. The option takes a URL, not a plain path.
    convert.start(soffice,
        { QStringLiteral("-env:UserInstallation=")
                + QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
            QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:44,34,76,1"),
            QStringLiteral("--convert-to"), QStringLiteral("html"), QStringLiteral("--outdir"),
            dir.filePath(QStringLiteral("out")), path });
    QVERIFY(convert.waitForFinished(120000));
    const QString html
        = QString::fromUtf8(bytes_of(dir.filePath(QStringLiteral("out/history.html"))));
    QVERIFY2(html.contains(QStringLiteral("<table")), qPrintable(html.left(400)));

    // The lazy patterns stop at the nearest closing tag, so each match is one row or one cell, and
    // the dot also matches line breaks because a cell may span lines.
    QList<QStringList> rows;
    static const QRegularExpression row_pattern(
        QStringLiteral("<tr[^>]*>(.*?)</tr>"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell_pattern(
        QStringLiteral("<td[^>]*>(.*?)</td>"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    for (const QRegularExpressionMatch &row : row_pattern.globalMatch(html)) {
        QStringList cells;
        // Tags go first, then the entities. "&amp;" comes last: replaced earlier, it would turn
        // "&amp;quot;" into "&quot;" and then wrongly into a quotation mark.
        for (const QRegularExpressionMatch &cell : cell_pattern.globalMatch(row.captured(1)))
            cells << cell.captured(1)
                         .remove(tag)
                         .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                         .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        rows << cells;
    }
    QCOMPARE(rows.size(), 4);
    // A byte order mark taken for text would show up in the first cell and fail this.
    QCOMPARE(rows[0], history_csv_columns());
    // A comma inside an amount that split its cell would give a row more than 15.
    for (const QStringList &row : rows)
        QCOMPARE(row.size(), 15);
    QCOMPARE(rows[1][7], QStringLiteral("Bola \"B\" Ade"));
    QCOMPARE(rows[2][7], QStringLiteral("\u00c9mile Zola"));
    QCOMPARE(rows[2][5], QStringLiteral("$"));
    QCOMPARE(rows[3][5], QStringLiteral("\u20a6"));
    // Amounts arrive as numbers the sheet can add up.
    QCOMPARE(rows[3][9], QStringLiteral("1234.5"));
    // Shown as the text it was, not run: a formula would have given 2.
    QCOMPARE(rows[3][7], QStringLiteral("'=1+1"));
}

QTEST_GUILESS_MAIN(TestHistoryCsv)
#include "test_history_csv.moc"
