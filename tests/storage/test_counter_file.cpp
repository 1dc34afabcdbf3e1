/*
 * Draws document numbers from small text files in a data folder, one file per number prefix, and
 * checks both the number and what is left on disk. A file holds the next number to hand out, not
 * the last one used: a draw formats that number and saves the count plus one, and without a file
 * counting starts at 1. A draw is either one call or a begin followed by confirm(). When a draw
 * fails, the tests look for an error of the right kind and for a stored count that has not moved,
 * so that no number is lost or given out twice.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "storage/counter_file.h"
#include "support_scratch_disk.h"

namespace {

// The marker makes a missing file show up in a failed comparison and keeps it apart from an empty
// one, which gives empty bytes.
QByteArray file_content(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// A failed check in here returns from this helper only: the test is marked as failed, but its
// caller runs on. The content is flushed when the QFile is destroyed, so it can be read back right
// after the call.
void write_file(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

} // namespace

class TestCounterFile : public QObject {
    Q_OBJECT

private slots:
    void counter_sequence_across_types();
    void number_drawn_while_the_count_is_saved();
    void hand_edited_counter_data();
    void hand_edited_counter();
    void unreadable_counter_is_left_alone_data();
    void unreadable_counter_is_left_alone();
    void folder_in_place_of_the_file();
    void missing_data_folder_is_created();
    void unwritable_folder_reports_and_keeps_the_file();
    void data_folder_that_is_a_file();
    void full_disk_hands_out_nothing_and_keeps_the_count();
};

void TestCounterFile::counter_sequence_across_types()
{
    QTemporaryDir dir;
    const QString data = dir.path();
    QCOMPARE(draw_next_document_number(data, QStringLiteral("Invoice")).number,
        QStringLiteral("INV-0001"));
    QCOMPARE(draw_next_document_number(data, QStringLiteral("Receipt")).number,
        QStringLiteral("REC-0001"));
    QCOMPARE(draw_next_document_number(data, QStringLiteral("Invoice")).number,
        QStringLiteral("INV-0002"));
    QCOMPARE(draw_next_document_number(data, QStringLiteral("Proforma Invoice")).number,
        QStringLiteral("PRO-0001"));
    QCOMPARE(draw_next_document_number(data, QStringLiteral("Sales Receipt")).number,
        QStringLiteral("SAL-0001"));
    // Quote does not give its first three letters as the types above do; it gets DOC and counts in
    // doc_counter.txt.
    QCOMPARE(draw_next_document_number(data, QStringLiteral("Quote")).number,
        QStringLiteral("DOC-0001"));
    // Two invoices took 1 and 2, so 3 is stored as the next one; a single receipt or quote leaves
    // 2.
    QCOMPARE(file_content(QDir(data).filePath(QStringLiteral("inv_counter.txt"))), QByteArray("3"));
    QCOMPARE(file_content(QDir(data).filePath(QStringLiteral("rec_counter.txt"))), QByteArray("2"));
    QCOMPARE(file_content(QDir(data).filePath(QStringLiteral("doc_counter.txt"))), QByteArray("2"));
    // Only the counter files, no leftovers of the atomic writes.
    QCOMPARE(QDir(data).entryList(QDir::Files).size(), 5);

    // A new folder starts at 1 again, which shows that the count belongs to the folder and is not
    // kept in the process.
    QTemporaryDir other;
    QCOMPARE(draw_next_document_number(other.path(), QStringLiteral("Invoice")).number,
        QStringLiteral("INV-0001"));
}

// The number is known before its count is saved, and handed out by confirm() once it is.
void TestCounterFile::number_drawn_while_the_count_is_saved()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("rec_counter.txt"));
    write_file(path, "7");
    PendingDocumentNumber pending
        = begin_next_document_number(dir.path(), QStringLiteral("Receipt"));
    QCOMPARE(pending.tentative_number(), QStringLiteral("REC-0007"));
    // confirm() may be asked again: the second call gives the same number and must not count on,
    // so the file stays at 8 and does not reach 9.
    for (int asked = 0; asked < 2; ++asked) {
        const DocumentNumberResult &confirmed = pending.confirm();
        QVERIFY(confirmed.ok());
        QCOMPARE(confirmed.number, QStringLiteral("REC-0007"));
        QCOMPARE(file_content(path), QByteArray("8"));
    }
    QCOMPARE(draw_next_document_number(dir.path(), QStringLiteral("Receipt")).number,
        QStringLiteral("REC-0008"));
}

void TestCounterFile::hand_edited_counter_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QByteArray>("left");
    // The zeros are only padding: 0042 is read as 42, padded to four places for the number, and
    // saved as a bare 43.
    QTest::newRow("leading zeros") << QByteArray("0042") << "INV-0042" << QByteArray("43");
    QTest::newRow("line end") << QByteArray("7\n") << "INV-0007" << QByteArray("8");
    // The sign takes one of the four places: -3 becomes -003, which after the prefix and its dash
    // reads INV--003. One more than -3 is -2.
    QTest::newRow("negative") << QByteArray("-3") << "INV--003" << QByteArray("-2");
}

void TestCounterFile::hand_edited_counter()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, number);
    QFETCH(QByteArray, left);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("inv_counter.txt"));
    write_file(path, content);
    const DocumentNumberResult result
        = draw_next_document_number(dir.path(), QStringLiteral("Invoice"));
    QVERIFY(result.ok());
    QCOMPARE(result.number, number);
    QCOMPARE(file_content(path), left);
}

void TestCounterFile::unreadable_counter_is_left_alone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason_part");
    QTest::newRow("empty") << QByteArray() << "empty";
    QTest::newRow("blank") << QByteArray(" \n") << "empty";
    QTest::newRow("letters") << QByteArray("abc") << "\"abc\"";
    // No leading part is taken for the number: 5.0 does not pass as 5, nor 1__0 as 1.
    QTest::newRow("decimal") << QByteArray("5.0") << "\"5.0\"";
    QTest::newRow("double underscore") << QByteArray("1__0") << "\"1__0\"";
    QTest::newRow("two numbers") << QByteArray("12\n13") << "not a whole number";
    // The literal is split because a hex escape swallows all hex digits that follow; unsplit, the
    // 12 would become part of the escape.
    QTest::newRow("broken utf-8") << QByteArray("\xFF"
                                                "12")
                                  << "not a whole number";
}

void TestCounterFile::unreadable_counter_is_left_alone()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason_part);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("rec_counter.txt"));
    write_file(path, content);
    const DocumentNumberResult result
        = draw_next_document_number(dir.path(), QStringLiteral("Receipt"));
    // A failed QVERIFY leaves the test here, so the lines below reach into result.error only when
    // there is an error.
    QVERIFY(!result.ok());
    QVERIFY(result.number.isEmpty());
    QCOMPARE(result.error->kind, CounterError::Kind::NotANumber);
    QCOMPARE(result.error->file_path, path);
    QVERIFY2(result.error->reason.contains(reason_part), qPrintable(result.error->reason));
    // The bad content must survive: a restart at 1 would repeat numbers already given out and
    // destroy what a person could still repair.
    QCOMPARE(file_content(path), content);
    // Asking again changes nothing either.
    QVERIFY(!draw_next_document_number(dir.path(), QStringLiteral("Receipt")).ok());
    QCOMPARE(file_content(path), content);
}

void TestCounterFile::folder_in_place_of_the_file()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("inv_counter.txt")));
    const DocumentNumberResult result
        = draw_next_document_number(dir.path(), QStringLiteral("Invoice"));
    QVERIFY(!result.ok());
    // Something that exists but cannot be read as a file is an error, unlike a missing file, which
    // would start the count at 1.
    QCOMPARE(result.error->kind, CounterError::Kind::CannotRead);
    QVERIFY(QFileInfo(QDir(dir.path()).filePath(QStringLiteral("inv_counter.txt"))).isDir());
}

void TestCounterFile::missing_data_folder_is_created()
{
    QTemporaryDir dir;
    const QString data = QDir(dir.path()).filePath(QStringLiteral("gone/data"));
    QCOMPARE(draw_next_document_number(data, QStringLiteral("Invoice")).number,
        QStringLiteral("INV-0001"));
    QCOMPARE(file_content(QDir(data).filePath(QStringLiteral("inv_counter.txt"))), QByteArray("2"));
}

void TestCounterFile::unwritable_folder_reports_and_keeps_the_file()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("inv_counter.txt"));
    write_file(path, "41");
    // The folder loses its write permission, not the file: 41 can still be read, but an atomic
    // write cannot create its new file beside the old one.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Permission bits do not hold root back, so trying to create a file is what tells whether the
    // folder is really closed.
    const bool writable
        = QFile(QDir(dir.path()).filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly);
    if (writable) {
        QFile::setPermissions(
            dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSKIP("the folder stays writable for this user (running as root)");
    }
    const DocumentNumberResult result
        = draw_next_document_number(dir.path(), QStringLiteral("Invoice"));
    // Restored before the checks, because a failing one returns at once and QTemporaryDir could
    // then not delete the folder's content.
    QFile::setPermissions(
        dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!result.ok());
    QCOMPARE(result.error->kind, CounterError::Kind::CannotWrite);
    QVERIFY(!result.error->reason.isEmpty());
    QCOMPARE(file_content(path), QByteArray("41"));
}

void TestCounterFile::data_folder_that_is_a_file()
{
    QTemporaryDir dir;
    const QString not_a_folder = QDir(dir.path()).filePath(QStringLiteral("data"));
    write_file(not_a_folder, "x");
    const DocumentNumberResult result
        = draw_next_document_number(not_a_folder, QStringLiteral("Invoice"));
    QVERIFY(!result.ok());
    // Reported as CannotWrite, not as the CannotRead given for a folder in place of the counter
    // file.
    QCOMPARE(result.error->kind, CounterError::Kind::CannotWrite);
    QCOMPARE(
        result.error->file_path, QDir(not_a_folder).filePath(QStringLiteral("inv_counter.txt")));
    QCOMPARE(file_content(not_a_folder), QByteArray("x"));
}

void TestCounterFile::full_disk_hands_out_nothing_and_keeps_the_count()
{
    ScratchDisk disk;
    if (!disk.ready())
        QSKIP("a full disk needs a tmpfs of its own, which only root can mount");
    const QString path = disk.file(QStringLiteral("inv_counter.txt"));
    write_file(path, "41");
    // Filled only after 41 is stored, so the draw can read its count and fails when saving it.
    disk.fill();

    // Drawn at once, and drawn while the count is saved on another thread.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The result is held by value, since confirm() returns a reference and the pending object
        // it was called on is gone after this statement.
        const DocumentNumberResult result = attempt == 0
            ? draw_next_document_number(disk.path(), QStringLiteral("Invoice"))
            : begin_next_document_number(disk.path(), QStringLiteral("Invoice")).confirm();
        QVERIFY(!result.ok());
        QVERIFY(result.number.isEmpty());
        QCOMPARE(result.error->kind, CounterError::Kind::CannotWrite);
        QCOMPARE(result.error->file_path, path);
        QVERIFY2(result.error->reason.contains(QStringLiteral("No space left on device")),
            qPrintable(result.error->reason));
        QCOMPARE(file_content(path), QByteArray("41"));
    }
    // Two failed saves must not leave a partly written file beside the counter.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files),
        QStringList { QStringLiteral("inv_counter.txt") });

    disk.empty();
    // With space again, 41 is still the next number: neither failed attempt used it up.
    QCOMPARE(draw_next_document_number(disk.path(), QStringLiteral("Invoice")).number,
        QStringLiteral("INV-0041"));
    QCOMPARE(file_content(path), QByteArray("42"));
}

// No application object is created, so drawing and confirm() have to work without an event loop.
QTEST_APPLESS_MAIN(TestCounterFile)
#include "test_counter_file.moc"
