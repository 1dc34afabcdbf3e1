// Looking an earlier document up by its number, in histories as the application writes them and
// as a person may have edited them.

#include <QTemporaryDir>
#include <QTest>

#include "storage/history_lookup.h"

namespace {

// Fills the same date, symbol and total into each record, so that number and customer alone tell
// two of them apart. Fields not set here keep their defaults.
HistoryRecord record(const QString &number, const QString &customer)
{
    HistoryRecord r;
    r.generated_at = QStringLiteral("2026-12-21 10:00:00");
    r.invoice_number = number;
    r.customer_name = customer;
    r.invoice_date = QStringLiteral("21/12/2026");
    r.currency_symbol = QStringLiteral("\u20a6");
    r.gross_total = QStringLiteral("3,226.07");
    return r;
}

// Ada's INV-0001, then Bola's INV-0002, then Chidi's INV-0001, in the files' own form.
QByteArray written_history()
{
    // All three records carry the same generated_at, so "latest" can only mean the last one in the
    // list.
    Json list = Json::array();
    list.push_back(history_record_json(record(QStringLiteral("INV-0001"), QStringLiteral("Ada"))));
    list.push_back(history_record_json(record(QStringLiteral("INV-0002"), QStringLiteral("Bola"))));
    list.push_back(
        history_record_json(record(QStringLiteral("INV-0001"), QStringLiteral("Chidi"))));
    return json_file_bytes(list);
}

} // namespace

// The table test works on bytes in memory; the last test goes through files with
// find_issued_document_in_file.
class TestHistoryLookup : public QObject {
    Q_OBJECT

private slots:
    void finds_the_latest_with_the_number_data();
    void finds_the_latest_with_the_number();
    void reads_the_whole_record();
    void missing_or_unreadable_history_finds_nothing();
};

// Each row gives a history, the number as a person would type it and the customer expected back.
// The customer shows which of several records with one number was chosen.
void TestHistoryLookup::finds_the_latest_with_the_number_data()
{
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("customer"); // empty: nothing found

    const QByteArray written = written_history();
    // Five entries: a number with blanks around it, a text that is no record, a record without a
    // number, a plain INV-0001 and a number stored as 7. One odd entry must not hide the good
    // ones.
    const QByteArray edited = "[{\"invoice_number\":\" INV-0001 \",\"customer_name\":\"Ada\"},"
                              "\"a note\",{\"customer_name\":\"Eze\"},"
                              "{\"invoice_number\":\"INV-0001\",\"customer_name\":\"Bola\"},"
                              "{\"invoice_number\":7,\"customer_name\":\"Chidi\"}]";
    // The first and the third record match; Chidi's stands later and wins.
    QTest::newRow("latest of two")
        << written << QStringLiteral("INV-0001") << QStringLiteral("Chidi");
    QTest::newRow("only one") << written << QStringLiteral("INV-0002") << QStringLiteral("Bola");
    // Blanks around the typed number are ignored.
    QTest::newRow("typed with spaces")
        << written << QStringLiteral("  INV-0002 ") << QStringLiteral("Bola");
    QTest::newRow("letter case counts") << written << QStringLiteral("inv-0001") << QString();
    QTest::newRow("never issued") << written << QStringLiteral("INV-0003") << QString();
    // An empty search must not match anything.
    QTest::newRow("empty number") << written << QString() << QString();
    // Ada's padded number and Bola's both match INV-0001. Bola's comes later, and the entry stored
    // as 7 after it is passed over.
    QTest::newRow("hand-edited, latest")
        << edited << QStringLiteral("INV-0001") << QStringLiteral("Bola");
    // Blanks are ignored on the stored side too.
    QTest::newRow("hand-edited, stored with spaces")
        << QByteArray("[{\"invoice_number\":\" INV-0009\",\"customer_name\":\"Ada\"}]")
        << QStringLiteral("INV-0009") << QStringLiteral("Ada");
    // Only numbers stored as text count, so typing 7 does not find the 7 in the edited list.
    QTest::newRow("number stored as a number") << edited << QStringLiteral("7") << QString();
    // The object holds the right number, but the history has to be a list.
    QTest::newRow("not a list") << QByteArray("{\"invoice_number\":\"INV-0001\"}")
                                << QStringLiteral("INV-0001") << QString();
    // Dropping three bytes loses the closing bracket. The records before it are whole, yet nothing
    // is taken from a file that does not parse.
    QTest::newRow("not JSON") << written.first(written.size() - 3) << QStringLiteral("INV-0001")
                              << QString();
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("INV-0001") << QString();
}

// An empty customer in the table stands for no result, so the first comparison checks found
// against not found and the second checks which record it was.
void TestHistoryLookup::finds_the_latest_with_the_number()
{
    QFETCH(QByteArray, history);
    QFETCH(QString, number);
    QFETCH(QString, customer);

    const std::optional<HistoryRecord> found = find_issued_document(history, number);
    QCOMPARE(found.has_value(), !customer.isEmpty());
    if (found)
        QCOMPARE(found->customer_name, customer);
}

// Sends a record through history_record_json and back, so a field lost or renamed on either side
// makes the comparison fail.
void TestHistoryLookup::reads_the_whole_record()
{
    HistoryRecord full = record(QStringLiteral("INV-0005"), QStringLiteral("Ada Okafor"));
    full.document_type = QStringLiteral("INVOICE");
    full.template_name = QStringLiteral("Classic Blue");
    full.currency_name = QStringLiteral("NGN - Nigerian Naira");
    // Goes with the total set by record(): 3,001.00 and 225.07 make 3,226.07.
    full.subtotal = QStringLiteral("3,001.00");
    // The leading blank has to survive: blanks are ignored when numbers are compared, not removed
    // from the record's values.
    full.vat_percent = QStringLiteral(" 7.5");
    full.vat_amount = QStringLiteral("225.07");
    full.image_path = QStringLiteral("/out/receipt_1.png");
    full.pdf_path = QStringLiteral("/out/receipt_1.pdf");
    const QByteArray bytes = json_file_bytes(Json::array({ history_record_json(full) }));

    // Compares an optional with a record, so finding nothing fails here as well.
    QCOMPARE(find_issued_document(bytes, QStringLiteral("INV-0005")), full);

    // Keys the record lacks read as empty text.
    const std::optional<HistoryRecord> sparse
        = find_issued_document("[{\"invoice_number\":\"INV-0006\"}]", QStringLiteral("INV-0006"));
    // QVERIFY leaves the test if nothing was found, so the lines below can read the record.
    QVERIFY(sparse);
    QCOMPARE(sparse->invoice_number, QStringLiteral("INV-0006"));
    QVERIFY(sparse->customer_name.isEmpty() && sparse->gross_total.isEmpty());
}

// Files that are absent or cannot be read give the same empty result as a number that was never
// issued.
void TestHistoryLookup::missing_or_unreadable_history_finds_nothing()
{
    QTemporaryDir dir;
    const QString number = QStringLiteral("INV-0001");
    QVERIFY(!find_issued_document_in_file(dir.filePath(QStringLiteral("none.json")), number));
    QVERIFY(!find_issued_document_in_file(dir.path(), number)); // a folder, not a file
    const QString path = dir.filePath(QStringLiteral("receipt_history.json"));
    // The same folder and number now give a record, which shows that the empty results above came
    // from the files and not from the number.
    QVERIFY(write_file_atomically(path, written_history()).ok());
    QCOMPARE(find_issued_document_in_file(path, number)->customer_name, QStringLiteral("Chidi"));
}

QTEST_GUILESS_MAIN(TestHistoryLookup)
#include "test_history_lookup.moc"
