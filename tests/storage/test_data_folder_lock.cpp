/*
 * Checks that a data folder has one holder at a time, both between processes and within one. A
 * Holder runs a second process that tries for the lock and reports back through answer(), while
 * the test itself calls DataFolderLock::take() on the same folder. This program also plays that
 * second process, so main() must look for the request before it starts any test.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "storage/data_folder_lock.h"
#include "support_lock_holder.h"

class TestDataFolderLock : public QObject {
    Q_OBJECT

private slots:
    void second_process_is_refused_until_the_first_ends();
    void lock_of_a_dead_process_is_taken_over();
    void one_process_two_windows();
    void missing_folder_is_made();
};

void TestDataFolderLock::second_process_is_refused_until_the_first_ends()
{
    QTemporaryDir dir;
    Holder first(dir.path());
    QVERIFY2(first.holds(), first.answer().constData());

    const auto refused = DataFolderLock::take(dir.path());
    QVERIFY(!refused);
    QCOMPARE(refused.error(), data_folder_in_use_reason());
    Holder second(dir.path());
    QCOMPARE(second.answer(), QByteArray("refused"));

    first.let_go();
    const auto taken = DataFolderLock::take(dir.path());
    QVERIFY2(taken.ok(), qPrintable(taken.error()));
    QCOMPARE((*taken)->folder(), QDir::cleanPath(dir.path()));
}

void TestDataFolderLock::lock_of_a_dead_process_is_taken_over()
{
    QTemporaryDir dir;
    Holder crashed(dir.path());
    QVERIFY(crashed.holds());
    crashed.die();
    // The file outlives its process, so its presence alone must not count as a held lock.
    QVERIFY(QFile::exists(QDir(dir.path()).filePath(DataFolderLock::file_name())));

    const auto taken = DataFolderLock::take(dir.path());
    QVERIFY2(taken.ok(), qPrintable(taken.error()));
    // The lock taken over must work in full: while taken lives, another process is refused.
    Holder later(dir.path());
    QCOMPARE(later.answer(), QByteArray("refused"));
}

void TestDataFolderLock::one_process_two_windows()
{
    QTemporaryDir dir;
    QTemporaryDir other;
    {
        const auto first = DataFolderLock::take(dir.path());
        QVERIFY(first.ok());
        QVERIFY(!DataFolderLock::take(dir.path()).ok());
        QVERIFY(DataFolderLock::take(other.path()).ok());
    }
    // The first lock ended with the block above, so the same process can take the folder again.
    QVERIFY(DataFolderLock::take(dir.path()).ok());
}

void TestDataFolderLock::missing_folder_is_made()
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("new/data"));
    QVERIFY(DataFolderLock::take(folder).ok());
    QVERIFY(QFileInfo(folder).isDir());
}

int main(int argc, char *argv[])
{
    if (const auto child = hold_lock_if_asked(argc, argv))
        return *child;
    QCoreApplication app(argc, argv);
    TestDataFolderLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_data_folder_lock.moc"
