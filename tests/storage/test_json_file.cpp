/*
 * Checks how JSON values are turned into bytes, written, read back and shown as text, and how a
 * file that cannot be used is put aside before it is replaced. Reading gives a status, the raw
 * bytes and an error text; the functions that keep a copy take that result, so a file has to be
 * read before it can be kept. The tests work in temporary folders of their own, and those about
 * kept copies compare names, contents and what is left at the old path.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "storage/json_file.h"
#include "support_storage_files.h"

using storage_files::bytes_of;
using storage_files::put;

// Lets the status be stored in a QVariant, which is how the data table carries it to the test. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(JsonReadStatus)

class TestJsonFile : public QObject {
    Q_OBJECT

private slots:
    void writes_the_files_own_form();
    void reading_tells_what_went_wrong_data();
    void reading_tells_what_went_wrong();
    void failed_write_reports_reason_and_keeps_old_file();
    void damaged_file_is_kept_beside_itself();
    void unreadable_file_is_moved_aside();
    void nothing_is_kept_for_usable_or_empty_files();
    void values_read_as_text_data();
    void values_read_as_text();
};

// Pins the exact bytes, then checks that a written file holds the same bytes and reads back as an
// equal value.
void TestJsonFile::writes_the_files_own_form()
{
    // Key order as added, \uXXXX escapes (lower-case, surrogate pairs), 4-space indent, empty
    // containers on one line, no line break at the end.
    Json value = Json::object();
    value["zeta"] = "\u20a6 \xF0\x9F\x98\x80 \"q\" \\ /\n\x7f";
    value["alpha"] = Json::array({ true, nullptr, 12 });
    value["empty_list"] = Json::array();
    value["empty_object"] = Json::object();
    const QByteArray expected
        = QByteArrayLiteral("{\n"
                            "    \"zeta\": \"\\u20a6 \\ud83d\\ude00 \\\"q\\\" \\\\ /\\n\\u007f\",\n"
                            "    \"alpha\": [\n"
                            "        true,\n"
                            "        null,\n"
                            "        12\n"
                            "    ],\n"
                            "    \"empty_list\": [],\n"
                            "    \"empty_object\": {}\n"
                            "}");
    QByteArray platform = expected;
#if defined(Q_OS_WIN)
    // Only the breaks between lines change. The one inside the text is already written as a
    // backslash and an n, so this does not touch it.
    platform.replace("\n", "\r\n");
#endif
    QCOMPARE(json_file_bytes(value), platform);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.json"));
    QVERIFY(write_json_file(path, value).ok());
    QCOMPARE(bytes_of(path), platform);
    // On Windows this also shows that "\r\n" between values does no harm when reading.
    const JsonReadResult back = read_json_file(path);
    QVERIFY(back.ok());
    QCOMPARE(back.value, value);
}

// The contents are put into the file byte for byte, so they can hold what no JSON writer would
// produce.
void TestJsonFile::reading_tells_what_went_wrong_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<JsonReadStatus>("status");
    QTest::newRow("valid") << QByteArray("[1, {\"a\": \"b\"}]") << JsonReadStatus::ok;
    // A mark at the start of the file is accepted and skipped.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{}") << JsonReadStatus::ok;
    QTest::newRow("empty file") << QByteArray() << JsonReadStatus::not_json;
    QTest::newRow("not JSON") << QByteArray("{\"a\": 1,}") << JsonReadStatus::not_json;
    // The record is complete, but the list around it is never closed.
    QTest::newRow("cut short") << QByteArray("[{\"a\": \"b\"}") << JsonReadStatus::not_json;
    // The byte E9 is an accented letter in Latin-1; in UTF-8 it opens a longer sequence, which the
    // quotation mark then breaks.
    QTest::newRow("invalid UTF-8") << QByteArray("[\"caf\xE9\"]") << JsonReadStatus::not_json;
    // A complete value is not enough: nothing but white space may follow it.
    QTest::newRow("trailing text") << QByteArray("{} x") << JsonReadStatus::not_json;
}

void TestJsonFile::reading_tells_what_went_wrong()
{
    QFETCH(QByteArray, content);
    QFETCH(JsonReadStatus, status);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    QVERIFY(put(path, content));
    const JsonReadResult read = read_json_file(path);
    QCOMPARE(read.status, status);
    // The raw bytes are those of the file, byte order mark included, and they are there even when
    // parsing failed.
    QCOMPARE(read.raw, content);
    QCOMPARE(read.error.isEmpty(), status == JsonReadStatus::ok);
    // Empty and broken contents both count as damaged, and each comes with an error text.
    QCOMPARE(read.damaged(), status != JsonReadStatus::ok);

    // An absent file has a status of its own, so a first start can be told apart from a damaged
    // file.
    QCOMPARE(read_json_file(dir.filePath(QStringLiteral("absent.json"))).status,
        JsonReadStatus::missing);
    // A folder where the file should be cannot be read, but it is there.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.json")));
    const JsonReadResult folder = read_json_file(dir.filePath(QStringLiteral("folder.json")));
    // Must not be reported as missing, or a caller would take the place for free although
    // something stands there.
    QCOMPARE(folder.status, JsonReadStatus::unreadable);
    QVERIFY(!folder.error.isEmpty());
}

// Two ways for a save to fail: its folder cannot exist, and its target is itself a folder. Neither
// may harm what is already there.
void TestJsonFile::failed_write_reports_reason_and_keeps_old_file()
{
    QTemporaryDir dir;
    // A file standing where the folder should be: the save cannot even start.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QVERIFY(put(blocker, "x"));
    const WriteResult failed = write_json_file(blocker + QStringLiteral("/a.json"), Json::array());
    QVERIFY(!failed.ok());
    QVERIFY(!failed.error.isEmpty());

    // Writing over a folder fails and leaves the folder and its content alone.
    const QString folder = dir.filePath(QStringLiteral("taken.json"));
    // Putting a file below taken.json makes taken.json a folder, and one that is not empty.
    QVERIFY(put(folder + QStringLiteral("/inside.txt"), "keep"));
    QVERIFY(!write_json_file(folder, Json::array()).ok());
    QCOMPARE(bytes_of(folder + QStringLiteral("/inside.txt")), QByteArray("keep"));
    // Only files are listed, so the folder taken.json does not appear.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("blocker") }); // no temporary file left behind
}

// The time is passed in, so the name of the copy can be foretold: 31 January 2025, 17:45:02
// becomes 20250131_174502, set between the base name and ".json".
void TestJsonFile::damaged_file_is_kept_beside_itself()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved_customers.json"));
    const QDateTime when(QDate(2025, 1, 31), QTime(17, 45, 2));
    QVERIFY(put(path, "{broken"));
    const JsonReadResult read = read_json_file(path);

    const KeptCopy first = keep_damaged_file(path, read, when);
    QVERIFY2(first.ok(), qPrintable(first.error));
    QCOMPARE(QFileInfo(first.path).fileName(),
        QStringLiteral("saved_customers.corrupt-20250131_174502.json"));
    QCOMPARE(bytes_of(first.path), QByteArray("{broken"));
    QCOMPARE(bytes_of(path), QByteArray("{broken")); // the original stays until it is replaced

    // With the same second the first name is already taken, so "-2" is added and the earlier copy
    // is not overwritten.
    const KeptCopy second = keep_damaged_file(path, read, when);
    QCOMPARE(QFileInfo(second.path).fileName(),
        QStringLiteral("saved_customers.corrupt-20250131_174502-2.json"));
    QCOMPARE(bytes_of(first.path), QByteArray("{broken"));
    QCOMPARE(bytes_of(second.path), QByteArray("{broken"));
}

// A folder stands in for a file that cannot be read. There are no bytes to copy, so it is renamed
// as a whole and its content goes with it.
void TestJsonFile::unreadable_file_is_moved_aside()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipt_history.json"));
    QVERIFY(put(path + QStringLiteral("/inside.txt"), "old"));
    const JsonReadResult read = read_json_file(path);
    QCOMPARE(read.status, JsonReadStatus::unreadable);
    // The third argument says whether valid JSON had the wrong shape. It is false here, so the
    // unreadable status alone leads to the move.
    const KeptCopy kept
        = keep_before_replacing(path, read, false, QDateTime(QDate(2024, 12, 1), QTime(8, 0, 0)));
    QVERIFY2(kept.ok(), qPrintable(kept.error));
    QCOMPARE(QFileInfo(kept.path).fileName(),
        QStringLiteral("receipt_history.corrupt-20241201_080000.json"));
    // Unlike a damaged file, which stays until it is replaced, this one has to leave its place, or
    // the new file could not be written there.
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(bytes_of(kept.path + QStringLiteral("/inside.txt")), QByteArray("old"));
}

void TestJsonFile::nothing_is_kept_for_usable_or_empty_files()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.json"));
    const QDateTime when = QDateTime::currentDateTime();
    // Writes the content over the same file, reads it and returns the path of the copy; an empty
    // path means that nothing was kept.
    const auto kept_for = [&](const QByteArray &content, bool wrong_shape) {
        put(path, content);
        return keep_before_replacing(path, read_json_file(path), wrong_shape, when).path;
    };
    QVERIFY(kept_for("[]", false).isEmpty());
    QVERIFY(kept_for("", false).isEmpty()); // an empty file has nothing to lose
    // This parses without error, but the caller cannot use it, so it is kept before a new file
    // takes its place.
    QVERIFY(!kept_for("{\"a\": 1}", true).isEmpty());
    // With no file there is nothing to keep, even when the shape is reported as wrong.
    QVERIFY(keep_before_replacing(dir.filePath(QStringLiteral("none.json")),
        read_json_file(dir.filePath(QStringLiteral("none.json"))), true, when)
                .path.isEmpty());
}

// Each JSON text stands beside the text a user would see. None of the rows is an object, which the
// last check of the test relies on.
void TestJsonFile::values_read_as_text_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("text");
    // The blank at the end is part of the value and is not trimmed.
    QTest::newRow("text") << QByteArray("\"Ad\\u00e1 \"") << QStringLiteral("Ad\u00e1 ");
    // Ten digits, more than 32 bits can hold, have to come out whole and without an exponent.
    QTest::newRow("integer") << QByteArray("8031234567") << QStringLiteral("8031234567");
    QTest::newRow("fraction") << QByteArray("7.5") << QStringLiteral("7.5");
    QTest::newRow("true") << QByteArray("true") << QStringLiteral("true");
    // Null reads as empty text, not as the word "null".
    QTest::newRow("null") << QByteArray("null") << QString();
    // Lists come out in compact form, without the blank after the comma.
    QTest::newRow("list") << QByteArray("[1, \"a\"]") << QStringLiteral("[1,\"a\"]");
    // A U+FEFF that starts a text is the user's character, not a byte order mark.
    QTest::newRow("leading U+FEFF escaped")
        << QByteArray("\"\\ufeffAda\"") << QString(QChar(0xFEFF)) + QStringLiteral("Ada");
    // The first mark belongs to the file and is skipped; the second is inside the quotes and
    // stays. The literal is split because "Ada" starts with hex digits, which the compiler would
    // add to the escape before it.
    QTest::newRow("leading U+FEFF raw after the file's mark") << QByteArray(
        "\xEF\xBB\xBF\"\xEF\xBB\xBF"
        "Ada\"") << QString(QChar(0xFEFF)) + QStringLiteral("Ada");
    QTest::newRow("U+FEFF in a list") << QByteArray(
        "[\"\\ufeff\"]") << QStringLiteral("[\"") + QChar(0xFEFF) + QStringLiteral("\"]");
}

// Each value is read twice, by itself and as the member "k" of an object, and both ways have to
// give the same text.
void TestJsonFile::values_read_as_text()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, text);
    const Json value = Json::parse(json.cbegin(), json.cend());
    QCOMPARE(json_value_text(value), text);
    // For the null row this expects empty text: the fallback is for a key that is absent, not for
    // one holding null.
    QCOMPARE(json_member_text(Json { { "k", value } }, "k", QStringLiteral("fallback")), text);
    QCOMPARE(json_member_text(Json::object(), "k", QStringLiteral("fallback")),
        QStringLiteral("fallback"));
    // Here the value itself is searched for the key. As it is not an object, the fallback comes
    // back instead of an error.
    QCOMPARE(json_member_text(value, "k", QStringLiteral("fallback")), QStringLiteral("fallback"));
}

QTEST_GUILESS_MAIN(TestJsonFile)
#include "test_json_file.moc"
