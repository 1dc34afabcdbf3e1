/*
 * Checks the receipt history file, a JSON list that grows by one record per append and can be
 * shown as text. An append is prepared first, may write its note ahead, and is then committed or
 * given up; append_history_record does it in one call. The tests put a file into a chosen state,
 * run an append or a read, and compare the bytes on disk with a reference file or with the JSON
 * form of the expected list. Between the steps they edit, damage or grow the file, to show that no
 * record is lost silently and no note stays behind.
 */
#include <QtTest>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include "storage/file_tail.h"
#include "storage/history.h"
#include "support_storage_files.h"

using storage_files::bytes_of;
using storage_files::expected;
using storage_files::put;

namespace {

// A fixed clock passed to the appends, which makes the name of a set-aside file predictable.
const QDateTime kNow(QDate(2025, 1, 31), QTime(17, 45, 2));

// The three records of data/receipt_history.json.
std::vector<HistoryRecord> three_records()
{
    // The index fills the last digit of the times, the number and the paths, so i = 2 gives
    // "17:45:02", "INV-0002" and "receipt_20250131_174502.png". It must stay a single digit, or
    // the times would gain a character.
    const auto record = [](int i, const QString &symbol, const QString &customer) {
        const QString stamp = QStringLiteral("17450%1").arg(i);
        return HistoryRecord { QStringLiteral("2025-01-31 17:45:0%1").arg(i),
            QStringLiteral("INV-000%1").arg(i), QStringLiteral("INVOICE"),
            QStringLiteral("Classic Blue"), QStringLiteral("NGN - Nigerian Naira"), symbol,
            customer, QStringLiteral("31/01/2025"), QStringLiteral("1,234.50"),
            QStringLiteral(" 7.5"), QStringLiteral("92.59"), QStringLiteral("1,327.09"),
            QStringLiteral("/out/2025/01-Jan/receipt_20250131_%1.png").arg(stamp),
            QStringLiteral("/out/2025/01-Jan/receipt_20250131_%1.pdf").arg(stamp) };
    };
    // The symbols and names bring in non-ASCII characters and quotation marks, so the byte
    // comparisons also cover how the file escapes them. Changing a value here means changing the
    // reference files too.
    return { record(1, QStringLiteral("\u20a6"), QStringLiteral("Ada Obi")),
        record(2, QStringLiteral("$"), QStringLiteral("\u00c9mile Zola")),
        record(3, QStringLiteral("\u20ac"), QStringLiteral("Bola \"B\" Ade")) };
}

QString expected_text()
{
    return QString::fromUtf8(
        bytes_of(QStringLiteral(LEDGERINE_TEST_DATA_DIR "/receipt_history_text.txt")));
}

} // namespace

// A slot ending in _data supplies the rows for its namesake, which then runs once per row. A
// failing check ends only the current row, and each row builds its own temporary directory.
class TestHistory : public QObject {
    Q_OBJECT

private slots:
    void appends_are_byte_exact();
    void prepared_append_writes_only_when_committed_data();
    void prepared_append_writes_only_when_committed();
    void edit_between_appends_is_seen_data();
    void edit_between_appends_is_seen();
    void change_cut_short_after_appends_of_this_process_is_undone();
    void history_text_of_three_records();
    void hand_edited_file_is_rewritten_in_the_files_form();
    void missing_keys_and_other_types_in_the_text();
    void empty_and_broken_histories_data();
    void empty_and_broken_histories();
    void content_that_is_not_a_list_is_left_unchanged_data();
    void content_that_is_not_a_list_is_left_unchanged();
    void unreadable_history_is_kept_before_a_new_one_data();
    void unreadable_history_is_kept_before_a_new_one();
};

// The first append creates the file and the next two extend it. The result must match the
// reference byte for byte, so a change in indent, key order or escaping shows up here.
void TestHistory::appends_are_byte_exact()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kHistoryFileName);
    for (const HistoryRecord &record : three_records()) {
        const HistoryAppended appended = append_history_record(path, record, kNow);
        QVERIFY2(appended.ok(), qPrintable(appended.error));
        QVERIFY(appended.kept.path.isEmpty());
    }
    QCOMPARE(bytes_of(path), expected(QStringLiteral("receipt_history.json")));

    // Starting from an empty list gives the same bytes as starting from no file.
    const QString from_empty = dir.filePath(QStringLiteral("from_empty.json"));
    QVERIFY(put(from_empty, "[]"));
    for (const HistoryRecord &record : three_records())
        QVERIFY(append_history_record(from_empty, record, kNow).ok());
    QCOMPARE(bytes_of(from_empty), expected(QStringLiteral("receipt_history.json")));
}

void TestHistory::prepared_append_writes_only_when_committed_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("grown_meanwhile");
    QTest::addColumn<QString>("note_ahead"); // "", "written", "read away", "given up"
    // This content is already in the form the application writes, so an append can replace just
    // its end. The hand-edited rows need the whole file written anew.
    const QByteArray in_form = expected(QStringLiteral("receipt_history.json"));
    QTest::newRow("in the files' form") << in_form << false << QString();
    QTest::newRow("in the files' form, grown meanwhile") << in_form << true << QString();
    QTest::newRow("hand-edited") << QByteArray("[{\"invoice_number\": \"X\"}]") << false
                                 << QString();
    QTest::newRow("damaged") << QByteArray("[{") << false << QString();
    QTest::newRow("note ahead") << in_form << false << QStringLiteral("written");
    QTest::newRow("note ahead, settled by a read before the commit")
        << in_form << false << QStringLiteral("read away");
    QTest::newRow("note ahead, given up") << in_form << false << QStringLiteral("given up");
    QTest::newRow("note ahead, grown meanwhile") << in_form << true << QStringLiteral("written");
    QTest::newRow("note ahead of a rewrite")
        << QByteArray("[{\"invoice_number\": \"X\"}]") << false << QStringLiteral("written");
}

// Preparing writes nothing (a damaged file is not even kept aside yet); committing writes the
// record; a file that another append grew in between is left as that append made it. A note
// written ahead never outlives the append, whether it is committed or given up.
void TestHistory::prepared_append_writes_only_when_committed()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, grown_meanwhile);
    QFETCH(QString, note_ahead);
    QTemporaryDir dir;
    const QString path = dir.filePath(kHistoryFileName);
    QVERIFY(put(path, before));
    const HistoryRecord record = three_records().front();
    // Hidden files are listed too, so a leftover note or temporary file is found even if its name
    // starts with a dot.
    const auto files_in_folder
        = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); };

    // Up to here the append exists only in memory: the folder must hold the history file alone,
    // with its bytes untouched.
    PreparedHistoryAppend prepared = prepare_history_append(path, record, kNow);
    QCOMPARE(bytes_of(path), before);
    QCOMPARE(files_in_folder(), QStringList { kHistoryFileName });
    if (!note_ahead.isEmpty())
        prepared.write_note_ahead();
    // The file still has its old content, so this read settles the note by removing it. The commit
    // below must succeed without the note.
    if (note_ahead == QStringLiteral("read away"))
        QVERIFY(read_history_text(path).ok());
    if (note_ahead == QStringLiteral("given up")) {
        {
            // Moving the append into this inner scope destroys it at the closing brace, which
            // gives it up. The checks after the brace then see the folder as the destructor left
            // it.
            const PreparedHistoryAppend dropped = std::move(prepared);
        }
        QCOMPARE(bytes_of(path), before);
        QCOMPARE(files_in_folder(), QStringList { kHistoryFileName });
        return;
    }
    // A second append completes between prepare and commit, so the end that the first one prepared
    // to replace is no longer the end of the file.
    if (grown_meanwhile)
        QVERIFY(append_history_record(path, three_records().back(), kNow).ok());
    const QByteArray grown = bytes_of(path);

    const HistoryAppended appended = commit_history_append(std::move(prepared));
    // The commit fails exactly in the rows where the file grew. Writing anyway would overwrite the
    // record that the other append added.
    QCOMPARE(appended.ok(), !grown_meanwhile);
    QVERIFY(!QFile::exists(unfinished_tail_note_path(path)));
    if (grown_meanwhile) {
        QCOMPARE(bytes_of(path), grown);
        return;
    }
    const JsonReadResult read = read_json_file(path);
    QVERIFY(read.ok() && read.value.is_array());
    QCOMPARE(read.value.back(), history_record_json(record));
    // Writing the parsed list again gives the same bytes, which shows that the file is in the
    // standard form whatever it looked like before.
    QCOMPARE(bytes_of(path), json_file_bytes(read.value));
}

// An edit that keeps the size and puts the modification time back, made between two appends of
// this process: the second append must still see that the file is no longer what it wrote.
void TestHistory::edit_between_appends_is_seen_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<bool>("damaged");
    // Both edits keep the length: seven bytes become seven here and three become three below. The
    // tab is only white space between tokens, so the list stays valid, while losing the bracket
    // makes it unreadable.
    QTest::newRow("indent made a tab")
        << QByteArray("[\n    {") << QByteArray("[\n\t   {") << false;
    QTest::newRow("closing bracket blanked") << QByteArray("}\n]") << QByteArray("}\n ") << true;
}

void TestHistory::edit_between_appends_is_seen()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(bool, damaged);
    QTemporaryDir dir;
    const QString path = dir.filePath(kHistoryFileName);
    const std::vector<HistoryRecord> records = three_records();
    for (const HistoryRecord &record : records)
        QVERIFY(append_history_record(path, record, kNow).ok());

    // The size, inode and times are noted before the edit, to be restored or compared afterwards.
    struct stat before { };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    QByteArray edited = bytes_of(path);
    const qsizetype at = edited.lastIndexOf(from);
    QVERIFY(at >= 0);
    edited.replace(at, from.size(), to);
    QFile file(path);
    // ReadWrite does not truncate the file, and the edited text has the same length, so it covers
    // the old bytes exactly.
    QVERIFY(file.open(QIODevice::ReadWrite)); // the same inode, written over
    QCOMPARE(file.write(edited), qint64(edited.size()));
    file.close();
    // Access and modification time are set back to the nanosecond. The status change time cannot
    // be set by this call, so it still moves on.
    const struct timespec times[2] = { before.st_atim, before.st_mtim };
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    struct stat after { };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    // These checks guard the test itself: if size, inode or modification time differed, the append
    // could notice the edit by an easier route and the case would prove nothing.
    QCOMPARE(after.st_size, before.st_size);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    const HistoryAppended appended = append_history_record(path, records.front(), kNow);
    QVERIFY2(appended.ok(), qPrintable(appended.error));
    // With the tab edit the file ends up with four records, the three old ones and the new one.
    // With the bracket gone it holds the new record alone, and the damaged content is set aside
    // under the path in appended.kept.
    Json expected_list = Json::array();
    if (!damaged) {
        for (const HistoryRecord &record : records)
            expected_list.push_back(history_record_json(record));
    }
    expected_list.push_back(history_record_json(records.front()));
    QCOMPARE(bytes_of(path), json_file_bytes(expected_list));
    QCOMPARE(appended.kept.path.isEmpty(), !damaged);
}

// The next append after one of this process knows the end it replaces without reading the
// file. Its note must still recognise the file, so that a change cut short (the note synced,
// part of the new end written, then the process killed) is undone at the next read.
void TestHistory::change_cut_short_after_appends_of_this_process_is_undone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kHistoryFileName);
    const QString note_path = unfinished_tail_note_path(path);
    for (const HistoryRecord &record : three_records())
        QVERIFY(append_history_record(path, record, kNow).ok());
    const QByteArray before = bytes_of(path);

    // Declared outside the block because the note file vanishes when the prepared append is
    // destroyed, and its bytes are needed after that.
    QByteArray note;
    {
        PreparedHistoryAppend prepared = prepare_history_append(path, three_records()[1], kNow);
        prepared.write_note_ahead();
        // The note may appear only after write_note_ahead has returned, so the test polls for it
        // every millisecond, for ten seconds at most.
        QDeadlineTimer deadline(10'000);
        while (!QFile::exists(note_path) && !deadline.hasExpired())
            QThread::msleep(1);
        note = bytes_of(note_path); // the note is made whole under another name, then renamed
    }
    QVERIFY(!note.isEmpty());
    QVERIFY(!QFile::exists(note_path));
    // Rebuilds what a killed process leaves: the genuine note beside a file that lost its old end
    // "\n]" and got only the first part of the new one.
    QVERIFY(put(note_path, note));
    QVERIFY(put(path, before.chopped(2) + ",\n    {\n        \"generated"));

    // The read itself does the repair, so it returns the old content, and the next check finds
    // that content on disk as well.
    QCOMPARE(read_file_bytes(path).bytes, before);
    QCOMPARE(bytes_of(path), before);
    QVERIFY(!QFile::exists(note_path));
}

void TestHistory::history_text_of_three_records()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kHistoryFileName);
    QVERIFY(put(path, expected(QStringLiteral("receipt_history.json"))));
    const HistoryText history = read_history_text(path);
    QVERIFY2(history.ok(), qPrintable(history.error));
    QCOMPARE(history.text, expected_text());
    // Each record takes 15 lines, from its heading to the closing rule of dashes, and 3 x 15 = 45.
    // The count also rules out blank lines between records and a line break at the end.
    QCOMPARE(history.text.split(QLatin1Char('\n')).size(), 45);
    QVERIFY(history.text.endsWith(QLatin1Char('\n') + QString(80, QLatin1Char('-'))));
    QVERIFY(!history.text.endsWith(QString(81, QLatin1Char('-'))));

    // The same list held in memory gives the same text.
    const JsonReadResult read = read_json_file(path);
    QCOMPARE(history_text_from_json(read.value).text, expected_text());
}

void TestHistory::hand_edited_file_is_rewritten_in_the_files_form()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kHistoryFileName);
    // Two-space indent, a raw non-ASCII character, a repeated key, an extra key and a number.
    QVERIFY(put(path,
        "[\n  {\"customer_name\": \"A\", \"customer_name\": \"\xC3\x89mile\", "
        "\"note\": 5}\n]\n"));
    const HistoryRecord record = three_records().front();
    QVERIFY(append_history_record(path, record, kNow).ok());
    // Of the repeated key the last value wins, so "A" gives way to the second name. The unknown
    // key "note" survives the rewrite and keeps its number as a number.
    Json expected_list = Json::array({ Json { { "customer_name", "\xC3\x89mile" }, { "note", 5 } },
        history_record_json(record) });
    QCOMPARE(bytes_of(path), json_file_bytes(expected_list));
    QVERIFY(history_text_from_json(expected_list)
                .text.contains(QStringLiteral("Customer Name: \u00c9mile")));
}

void TestHistory::missing_keys_and_other_types_in_the_text()
{
    // The one record lacks most keys and holds a number, a null and a list where text is usual.
    const Json history = Json::array({ Json { { "subtotal", "" }, { "vat_percent", 7.5 },
        { "gross_total", nullptr }, { "customer_name", Json::array({ "a", 1 }) } } });
    const HistoryText text = history_text_from_json(history);
    QVERIFY(text.ok());
    const QStringList lines = text.text.split(QLatin1Char('\n'));
    // Missing values mostly show as "-", but the currency falls back to naira and the missing VAT
    // amount to 0.00. An empty or null amount leaves the bare symbol, so the subtotal is just "₦".
    // Values of other types appear as compact JSON, such as ["a",1].
    QCOMPARE(lines,
        (QStringList { QStringLiteral("Receipt 1"), QStringLiteral("Generated At: -"),
            QStringLiteral("Document Type: -"), QStringLiteral("Template: -"),
            QStringLiteral("Currency: NGN - Nigerian Naira"), QStringLiteral("Document No: -"),
            QStringLiteral("Customer Name: [\"a\",1]"), QStringLiteral("Invoice Date: -"),
            QStringLiteral("Subtotal: \u20a6"), QStringLiteral("VAT %: 7.5"),
            QStringLiteral("VAT Amount: \u20a60.00"), QStringLiteral("Gross Total: \u20a6"),
            QStringLiteral("PNG Path: -"), QStringLiteral("PDF Path: -"),
            QString(80, QLatin1Char('-')) }));
}

void TestHistory::empty_and_broken_histories_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    // The status travels as an int, which a test column takes without the enum being registered as
    // a type.
    const auto empty = static_cast<int>(HistoryText::Status::empty);
    const auto failed = static_cast<int>(HistoryText::Status::failed);
    // Empty containers, null and empty text all count as an empty history, not as an error. The
    // number 0 further down does not: it is reported as the wrong kind of content.
    QTest::newRow("empty list") << QByteArray(" [ ] ") << empty << QString();
    QTest::newRow("empty object") << QByteArray("{}") << empty << QString();
    QTest::newRow("null") << QByteArray("null") << empty << QString();
    QTest::newRow("empty text") << QByteArray("\"\"") << empty << QString();
    QTest::newRow("object") << QByteArray(R"({"a": 1})") << failed
                            << QStringLiteral(
                                   "The history holds an object instead of a list of records.");
    QTest::newRow("number") << QByteArray("0") << failed
                            << QStringLiteral(
                                   "The history holds a number instead of a list of records.");
    // The empty object passes as a record with all its keys missing. The text after it is reported
    // as record 2, since the message counts from 1.
    QTest::newRow("entry not an object")
        << QByteArray(R"([{}, "x"])") << failed
        << QStringLiteral("Record 2 of the history is a string, not an object.");
    // An empty reason here means that the message is not compared; the test still requires one to
    // be present.
    QTest::newRow("not JSON") << QByteArray("[{") << failed << QString();
    QTest::newRow("empty file") << QByteArray() << failed << QString();
}

void TestHistory::empty_and_broken_histories()
{
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(kHistoryFileName);
    // Checked before the file is created, because a missing history has a status of its own, apart
    // from an empty one.
    QCOMPARE(read_history_text(path).status, HistoryText::Status::missing);
    QVERIFY(put(path, content));
    const HistoryText history = read_history_text(path);
    QCOMPARE(static_cast<int>(history.status), status);
    if (!reason.isEmpty())
        QCOMPARE(history.error, reason);
    // An error text is present exactly when the status is failed, so callers can rely on either of
    // the two.
    QCOMPARE(history.error.isEmpty(), history.status != HistoryText::Status::failed);
    QCOMPARE(bytes_of(path), content); // viewing writes nothing
}

void TestHistory::content_that_is_not_a_list_is_left_unchanged_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("kind");
    QTest::newRow("object") << QByteArray("{\n    \"a\": 1\n}") << QStringLiteral("an object");
    QTest::newRow("text, hand-written")
        << QByteArray(" \"history\" ") << QStringLiteral("a string");
    QTest::newRow("number") << QByteArray("3") << QStringLiteral("a number");
    QTest::newRow("false") << QByteArray("false") << QStringLiteral("a boolean");
    // Viewing treats null as an empty history, but appending refuses it: valid JSON that is not a
    // list is neither replaced nor set aside.
    QTest::newRow("null") << QByteArray("null") << QStringLiteral("null");
    // The byte order mark is skipped before parsing. The content therefore counts as an object and
    // is refused, where unreadable content would be set aside and replaced.
    QTest::newRow("after a byte order mark")
        << QByteArray("\xEF\xBB\xBF{}") << QStringLiteral("an object");
}

void TestHistory::content_that_is_not_a_list_is_left_unchanged()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(kHistoryFileName);
    QVERIFY(put(path, content));
    const HistoryAppended appended = append_history_record(path, three_records().front(), kNow);
    QVERIFY(!appended.ok());
    QCOMPARE(appended.error,
        QStringLiteral("The receipt history file holds %1 instead of a list of "
                       "records, so it was left unchanged.")
            .arg(kind));
    QCOMPARE(bytes_of(path), content);
    // Still one file in the folder: refusing the append makes no set-aside copy.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

void TestHistory::unreadable_history_is_kept_before_a_new_one_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("[{\"invoice_number\": \"INV-0001\"},");
    // The byte E1 opens a three-byte UTF-8 sequence, but a quotation mark follows it. The brackets
    // and quotes are all in place, so only the encoding makes this unreadable.
    QTest::newRow("invalid UTF-8") << QByteArray("[{\"customer_name\": \"Ad\xE1\"}]");
    QTest::newRow("empty file") << QByteArray();
}

void TestHistory::unreadable_history_is_kept_before_a_new_one()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(kHistoryFileName);
    QVERIFY(put(path, content));
    const HistoryRecord record = three_records().front();
    const HistoryAppended appended = append_history_record(path, record, kNow);
    QVERIFY2(appended.ok(), qPrintable(appended.error));
    // The new history starts over with this record alone; nothing is salvaged from the unreadable
    // content into it.
    QCOMPARE(bytes_of(path), json_file_bytes(Json::array({ history_record_json(record) })));
    if (content.isEmpty()) {
        QVERIFY(appended.kept.path.isEmpty()); // nothing there to lose
        return;
    }
    // The name carries the time passed to the append: 31 January 2025, 17:45:02 becomes
    // 20250131_174502. The file stays in the same form of name, ending in .json, and the next
    // check shows that its bytes are the original ones.
    QCOMPARE(QFileInfo(appended.kept.path).fileName(),
        QStringLiteral("receipt_history.corrupt-20250131_174502.json"));
    QCOMPARE(bytes_of(appended.kept.path), content);
}

// The history tests need an application object but no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestHistory)
#include "test_history.moc"
