/*
 * Checks that a new file appears under its name complete or not at all, and that a failed write
 * leaves no trace. Tests list the folder, hidden names included, so a leftover temporary file
 * shows up. NewFile is also driven step by step: write, an optional sync, then take_name; dropping
 * the object before that gives the file up. The full disk is a ScratchDisk, so that test is
 * skipped without root.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "storage/atomic_file.h"
#include "support_scratch_disk.h"
#include "support_storage_files.h"

using storage_files::bytes_of;
using storage_files::names_in;
using storage_files::put;

class TestAtomicFile : public QObject {
    Q_OBJECT

private slots:
    void new_file_is_made_whole();
    void new_file_never_replaces_what_stands_there_data();
    void new_file_never_replaces_what_stands_there();
    void new_file_in_steps_data();
    void new_file_in_steps();
    void full_disk_keeps_the_old_file_and_tells_why();
};

void TestAtomicFile::new_file_is_made_whole()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("receipt.png"));
    const QByteArray bytes(300'000, 'p');
    const Status made = create_file_exclusively(path, bytes);
    QVERIFY2(made.ok(), qPrintable(made.error()));
    QCOMPARE(bytes_of(path), bytes);
    QCOMPARE(names_in(dir.path()), QStringList { QStringLiteral("receipt.png") });
}

void TestAtomicFile::new_file_never_replaces_what_stands_there_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("a file") << QStringLiteral("file");
    // The link points to a name that does not exist, so QFile::exists() reports false for it
    // although the name is taken; a check of that kind would not notice it.
    QTest::newRow("a dangling link") << QStringLiteral("link");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

void TestAtomicFile::new_file_never_replaces_what_stands_there()
{
    QFETCH(QString, what);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("receipt.pdf"));
    if (what == QLatin1String("file"))
        QVERIFY(put(path, "the other window's document"));
    else if (what == QLatin1String("link"))
        QVERIFY(QFile::link(QDir(dir.path()).filePath(QStringLiteral("gone")), path));
    else
        QVERIFY(QDir().mkpath(path));
    const QStringList before = names_in(dir.path());

    const Status made = create_file_exclusively(path, "this window's document");
    QVERIFY(!made.ok());
    QVERIFY(!made.error().isEmpty());
    QCOMPARE(names_in(dir.path()), before); // nothing replaced, no temporary file left
    if (what == QLatin1String("file"))
        QCOMPARE(bytes_of(path), QByteArray("the other window's document"));
}

// Written, then read back under its temporary name, then named; or given up, or beaten to its
// name by another window. Only a file that took its name is ever seen, and nothing else stays.
void TestAtomicFile::new_file_in_steps_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("synced and named") << QStringLiteral("sync");
    QTest::newRow("named without a separate sync") << QStringLiteral("name");
    QTest::newRow("given up") << QStringLiteral("drop");
    QTest::newRow("name taken meanwhile") << QStringLiteral("taken");
}

void TestAtomicFile::new_file_in_steps()
{
    QFETCH(QString, then);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("receipt.png"));
    const QByteArray bytes(300'000, 'p');
    const QByteArray other = "the other window's document";
    {
        // The block ends the life of the NewFile before the folder is listed, so for the given-up
        // row the listing shows what is left after its destruction.
        Result<NewFile> file = NewFile::write(path, bytes);
        QVERIFY2(file.ok(), qPrintable(file.error()));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(bytes_of(file->written_path()), bytes);
        // The rival file arrives after the write and before take_name, the gap in which another
        // window could take the name; its bytes must survive.
        if (then == QLatin1String("taken"))
            QVERIFY(put(path, other));
        if (then == QLatin1String("sync"))
            QVERIFY(file->sync().ok());
        if (then != QLatin1String("drop")) {
            const Status named = file->take_name();
            QCOMPARE(named.ok(), then != QLatin1String("taken"));
            if (!named.ok())
                QCOMPARE(named.error(), QStringLiteral("A file of that name already exists."));
        }
    }
    if (then == QLatin1String("drop")) {
        QCOMPARE(names_in(dir.path()), QStringList());
        return;
    }
    QCOMPARE(names_in(dir.path()), QStringList { QStringLiteral("receipt.png") });
    QCOMPARE(bytes_of(path), then == QLatin1String("taken") ? other : bytes);
}

void TestAtomicFile::full_disk_keeps_the_old_file_and_tells_why()
{
    ScratchDisk disk;
    if (!disk.ready())
        QSKIP("a full disk needs a tmpfs of its own, which only root can mount");
    const QString old_file = disk.file(QStringLiteral("saved_customers.json"));
    // The old file and the listing come first, because after fill() nothing more can be written.
    // The filler is therefore missing from the first listing and is taken out of the second one
    // below.
    QVERIFY(put(old_file, "[\"old\"]"));
    const QStringList before = names_in(disk.path());
    disk.fill();

    // 2,000 bytes do not fit on the filled disk, so this call and the next must both fail, pass on
    // the system's reason and clear away what they began.
    const Status saved = save_file_atomically(old_file, QByteArray(2000, 'n'));
    QVERIFY(!saved.ok());
    QVERIFY2(saved.error().contains(QStringLiteral("No space left on device")),
        qPrintable(saved.error()));
    QCOMPARE(bytes_of(old_file), QByteArray("[\"old\"]"));

    const Status made
        = create_file_exclusively(disk.file(QStringLiteral("receipt.png")), QByteArray(2000, 'p'));
    QVERIFY(!made.ok());
    QVERIFY2(
        made.error().contains(QStringLiteral("No space left on device")), qPrintable(made.error()));
    QStringList after = names_in(disk.path());
    after.removeAll(QStringLiteral(".filler"));
    QCOMPARE(after, before);
}

// No application object is created, so nothing tested here may need one.
QTEST_APPLESS_MAIN(TestAtomicFile)
#include "test_atomic_file.moc"
