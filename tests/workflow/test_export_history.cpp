// Exporting the history as a CSV file, without a window.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "storage/history.h"
#include "storage/history_csv.h"
#include "storage/json_file.h"
#include "workflow/export_history.h"

namespace {

// Runs export_history_csv on real files in a temporary folder and checks the CSV, the returned
// Status and what is on disk afterwards. Each test builds its own Folder, puts a JSON history at
// one path, exports to the other and reads the bytes back. Successful exports are compared with
// what history_csv_from_json gives for the same records, and failed ones must leave the
// destination as it was. A file that cannot be opened reads as "<missing>", so it never passes for
// an empty one.
QByteArray bytes_of(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<missing>");
}

// A short write counts as a failure. The file closes when the function returns, so the bytes can
// be read from the path straight afterwards.
bool put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The values are positional and must follow the member order of HistoryRecord. Only the number and
// the customer vary; the amounts contain commas, which the CSV has to keep apart from its
// separators.
HistoryRecord record(const QString &number, const QString &customer)
{
    return { QStringLiteral("2025-01-31 17:45:02"), number, QStringLiteral("INVOICE"),
        QStringLiteral("Classic Blue"), QStringLiteral("NGN - Nigerian Naira"),
        QStringLiteral("\u20a6"), customer, QStringLiteral("31/01/2025"),
        QStringLiteral("1,000.00"), QStringLiteral("0"), QStringLiteral("0.00"),
        QStringLiteral("1,000.00"), QStringLiteral("/out/a.png"), QStringLiteral("/out/a.pdf") };
}

// The paths are initialised from dir, so dir must stay declared before them. Its destructor
// removes the folder and what the test wrote there.
struct Folder {
    QTemporaryDir dir;
    QString history = dir.filePath(QStringLiteral("receipt_history.json"));
    QString csv = dir.filePath(QStringLiteral("history.csv"));

    bool write_one_record() const
    {
        const HistoryRecord ada = record(QStringLiteral("INV-0001"), QStringLiteral("Ada"));
        return write_json_file(history, Json::array({ history_record_json(ada) })).ok();
    }
};

} // namespace

class TestExportHistory : public QObject {
    Q_OBJECT

private slots:
    void writes_every_record_as_a_spreadsheet_row();
    void replaces_an_earlier_export();
    void histories_that_cannot_be_exported_data();
    void histories_that_cannot_be_exported();
    void a_place_that_cannot_be_written_gives_the_systems_reason();
};

void TestExportHistory::writes_every_record_as_a_spreadsheet_row()
{
    Folder f;
    Json history = Json::array();
    history.push_back(
        history_record_json(record(QStringLiteral("INV-0001"), QStringLiteral("Zo\u00eb"))));
    history.push_back(
        history_record_json(record(QStringLiteral("INV-0002"), QStringLiteral("=cmd"))));
    QVERIFY(write_json_file(f.history, history).ok());

    const Status exported = export_history_csv(f.history, f.csv);
    QVERIFY2(exported.ok(), qPrintable(exported.error()));
    const QByteArray csv = bytes_of(f.csv);
    QCOMPARE(csv, *history_csv_from_json(history));
    // The first three bytes are the UTF-8 byte order mark, which tells a spreadsheet how to decode
    // the letters outside ASCII.
    QVERIFY(csv.startsWith("\xEF\xBB\xBFReceipt,Generated At,"));
    const QList<QByteArray> rows = csv.split('\n');
    QCOMPARE(rows.size(), 4); // header, two records, the empty rest after the last "\r\n"
    QVERIFY(rows[0].endsWith('\r') && rows[1].endsWith('\r') && rows[2].endsWith('\r'));
    // The record added last comes out as row 1, so the newest is on top. The apostrophe put before
    // "=cmd" makes a spreadsheet take it as text, not as a formula.
    QVERIFY(rows[1].startsWith("1,") && rows[1].contains("INV-0002,'=cmd,"));
    QVERIFY(rows[2].startsWith("2,") && rows[2].contains("Zo\xC3\xAB"));
}

void TestExportHistory::replaces_an_earlier_export()
{
    Folder f;
    QVERIFY(f.write_one_record());
    // The old content is longer than the new, so an export that overwrote without truncating would
    // leave a tail of x bytes and fail the comparison.
    QVERIFY(
        put(f.csv, "an older export, longer than the new one will be " + QByteArray(4096, 'x')));
    QVERIFY(export_history_csv(f.history, f.csv).ok());
    QCOMPARE(bytes_of(f.csv), *history_csv_from_json(read_json_file(f.history).value));
    // Nothing is left beside it from the atomic write.
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files).size(), 2);
}

void TestExportHistory::histories_that_cannot_be_exported_data()
{
    QTest::addColumn<QByteArray>("history"); // "<none>" for no file
    QTest::addColumn<QString>("reason");
    QTest::newRow("no history") << QByteArray("<none>")
                                << QStringLiteral("No receipt history found yet.");
    // An empty reason means that the wording is left open: the test then asks only for some error
    // text.
    QTest::newRow("not JSON") << QByteArray("[{\"generated_at\": ") << QString();
    QTest::newRow("an object") << QByteArray("{\"a\": 1}") << QString();
    QTest::newRow("a record that is a number") << QByteArray("[1]") << QString();
}

void TestExportHistory::histories_that_cannot_be_exported()
{
    QFETCH(QByteArray, history);
    QFETCH(QString, reason);
    Folder f;
    if (history != "<none>")
        QVERIFY(put(f.history, history));
    // An earlier export is in place before the call, so a failure that had already emptied or
    // replaced it would show.
    QVERIFY(put(f.csv, "kept"));
    const Status exported = export_history_csv(f.history, f.csv);
    QVERIFY(!exported.ok());
    QVERIFY(!exported.error().isEmpty());
    if (!reason.isEmpty())
        QCOMPARE(exported.error(), reason);
    QCOMPARE(bytes_of(f.csv), QByteArray("kept"));
}

void TestExportHistory::a_place_that_cannot_be_written_gives_the_systems_reason()
{
    Folder f;
    QVERIFY(f.write_one_record());
    const QString inside_missing_folder = f.dir.filePath(QStringLiteral("no/such/folder/h.csv"));
    const Status exported = export_history_csv(f.history, inside_missing_folder);
    QVERIFY(!exported.ok());
    QVERIFY2(exported.error().contains(QStringLiteral("No such file or directory")),
        qPrintable(exported.error()));
    // The missing parent folders are not created to make the export succeed.
    QVERIFY(!QFileInfo::exists(inside_missing_folder));
}

QTEST_GUILESS_MAIN(TestExportHistory)
#include "test_export_history.moc"
