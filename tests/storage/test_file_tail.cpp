#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "storage/file_tail.h"
#include "storage/json_file.h"
#include "support_scratch_disk.h"
#include "support_storage_files.h"

using storage_files::bytes_of;
using storage_files::names_in;
using storage_files::put;

namespace {

// A history-like file: a long list whose end "\n]" is replaced by a new element.
const QByteArray kOld = "[\n    {\"n\": 1},\n    {\"n\": 2}\n]";
const qsizetype kKeep = kOld.size() - 2;
const QByteArray kNewEnd = ",\n    {\"n\": 3}\n]";

} // namespace

class TestFileTail : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void replaces_the_end_data();
    void replaces_the_end();
    void replaces_the_end_after_its_note_data();
    void replaces_the_end_after_its_note();
    void refuses_a_file_changed_since_it_was_read();
    void a_change_cut_short_is_settled_before_reading_data();
    void a_change_cut_short_is_settled_before_reading();
    void full_disk_leaves_the_old_content();
};

void TestFileTail::initTestCase()
{
    if (!can_replace_file_tails())
        QSKIP("files are rewritten whole on this system");
}

void TestFileTail::replaces_the_end_data()
{
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<qsizetype>("keep");
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("a list grows by an element") << kOld << kKeep << kNewEnd;
    QTest::newRow("bytes after the end") << kOld << kOld.size() << QByteArray("tail");
    QTest::newRow("a shorter end") << kOld << qsizetype(5) << QByteArray("]");
    QTest::newRow("everything anew") << kOld << qsizetype(0) << QByteArray("[]");
}

void TestFileTail::replaces_the_end()
{
    QFETCH(QByteArray, old);
    QFETCH(qsizetype, keep);
    QFETCH(QByteArray, tail);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("receipt_history.json"));
    QVERIFY(put(path, old));

    const Status replaced = replace_file_tail(path, *file_end_of(old, keep), tail);
    QVERIFY2(replaced.ok(), qPrintable(replaced.error()));
    QCOMPARE(bytes_of(path), old.first(keep) + tail);
    QCOMPARE(names_in(dir.path()), QStringList { QStringLiteral("receipt_history.json") });
}

// The change in two steps: with its note in place, after a read settled the note away, and
// given up after the note. No step leaves a note behind or a file between old and new.
void TestFileTail::replaces_the_end_after_its_note_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<QByteArray>("after");
    const QByteArray complete = kOld.first(kKeep) + kNewEnd;
    QTest::newRow("noted, then replaced") << QString() << complete;
    QTest::newRow("note settled by a read") << QStringLiteral("read") << complete;
    QTest::newRow("given up after the note") << QStringLiteral("give up") << kOld;
}

void TestFileTail::replaces_the_end_after_its_note()
{
    QFETCH(QString, between);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("receipt_history.json"));
    QVERIFY(put(path, kOld));
    const FileEnd end = *file_end_of(kOld, kKeep);

    QVERIFY(note_file_tail_change(path, end, kNewEnd).ok());
    if (between == QStringLiteral("read")) {
        QCOMPARE(read_file_bytes(path).bytes, kOld);
        QVERIFY(!QFile::exists(unfinished_tail_note_path(path)));
    }
    if (between == QStringLiteral("give up"))
        drop_file_tail_note(path);
    else
        QVERIFY(replace_noted_file_tail(path, end, kNewEnd).ok());
    QCOMPARE(bytes_of(path), after);
    QCOMPARE(names_in(dir.path()), QStringList { QStringLiteral("receipt_history.json") });
}

void TestFileTail::refuses_a_file_changed_since_it_was_read()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("receipt_history.json"));
    const QByteArray edited = kOld + "\n";
    QVERIFY(put(path, edited));

    const Status replaced = replace_file_tail(path, *file_end_of(kOld, kKeep), kNewEnd);
    QVERIFY(!replaced.ok());
    QCOMPARE(bytes_of(path), edited);
    QCOMPARE(names_in(dir.path()), QStringList { QStringLiteral("receipt_history.json") });
}

// Each row is a state in which a killed process or a power cut can leave the file after the
// note was synced; reading it gives the old content or, only when it arrived whole, the new.
void TestFileTail::a_change_cut_short_is_settled_before_reading_data()
{
    const QByteArray kept = kOld.first(kKeep);
    const QByteArray complete = kept + kNewEnd;
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<QByteArray>("read");
    QTest::newRow("not yet begun") << kOld << QByteArray() << kOld;
    QTest::newRow("written whole") << complete << QByteArray() << complete;
    QTest::newRow("old size, end overwritten") << kept + kNewEnd.first(2) << QByteArray() << kOld;
    QTest::newRow("part of the new end") << kept + kNewEnd.first(7) << QByteArray() << kOld;
    QTest::newRow("new size, zeros")
        << kept + QByteArray(kNewEnd.size(), '\0') << QByteArray() << kOld;
    QTest::newRow("new size, wrong bytes")
        << kept + QByteArray(kNewEnd).replace('3', '4') << QByteArray() << kOld;
    // Not the file the note was made for: it is left as it is.
    const QByteArray other = "[\n    {\"other\": true}\n]";
    QTest::newRow("file replaced since") << other << QByteArray() << other;
    QTest::newRow("file cut before the kept part")
        << kOld.first(4) << QByteArray() << kOld.first(4);
    // The change was made whole and the file grew again by a later one: cutting it back to the
    // old end would lose that change.
    const QByteArray grown_again = complete.first(complete.size() - 2) + kNewEnd;
    QTest::newRow("grown since by another change") << grown_again << QByteArray() << grown_again;
    const QByteArray torn = kept + kNewEnd.first(7);
    QTest::newRow("note damaged") << torn << QByteArray("unfinished tail 1\n12\n") << torn;
}

void TestFileTail::a_change_cut_short_is_settled_before_reading()
{
    QFETCH(QByteArray, left);
    QFETCH(QByteArray, note);
    QFETCH(QByteArray, read);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("receipt_history.json"));
    QVERIFY(put(path, kOld));
    const Status noted = note_file_tail_change(path, *file_end_of(kOld, kKeep), kNewEnd);
    QVERIFY2(noted.ok(), qPrintable(noted.error()));
    QVERIFY(QFile::exists(unfinished_tail_note_path(path)));
    QVERIFY(put(path, left));
    if (!note.isEmpty())
        QVERIFY(put(unfinished_tail_note_path(path), note));

    const FileBytes file = read_file_bytes(path);
    QVERIFY(file.read);
    QCOMPARE(file.bytes, read);
    QCOMPARE(bytes_of(path), read);
    QCOMPARE(names_in(dir.path()), QStringList { QStringLiteral("receipt_history.json") });
}

void TestFileTail::full_disk_leaves_the_old_content()
{
    ScratchDisk disk(64);
    if (!disk.ready())
        QSKIP("a full disk needs a tmpfs of its own, which only root can mount");
    const QString path = disk.file(QStringLiteral("receipt_history.json"));
    QVERIFY(put(path, kOld));
    // Room for the note and nothing more: the new end, which needs pages of its own, fails
    // half-written and is undone.
    const QByteArray long_end = ",\n" + QByteArray(20'000, 'r') + "\n]";
    const QString reserve = disk.file(QStringLiteral(".reserve"));
    QVERIFY(put(reserve, QByteArray(6 * 4096, 'x')));
    disk.fill();
    QVERIFY(QFile::remove(reserve));

    const Status replaced = replace_file_tail(path, *file_end_of(kOld, kKeep), long_end);
    QVERIFY(!replaced.ok());
    QVERIFY2(replaced.error().contains(QStringLiteral("No space left on device")),
        qPrintable(replaced.error()));
    QCOMPARE(bytes_of(path), kOld);
    QVERIFY(!QFile::exists(unfinished_tail_note_path(path)));
}

QTEST_APPLESS_MAIN(TestFileTail)
#include "test_file_tail.moc"
