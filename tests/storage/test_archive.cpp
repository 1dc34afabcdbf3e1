/*
 * Checks moving old receipts from an output folder into its archive, with real files in a
 * temporary folder. A test first puts files into an OutputTree, then calls run(), which makes the
 * current month's folder and the archive and hands both to move_old_receipts with a fixed time.
 * The outcome it returns is compared with what then stands on disk, since a move has to be right
 * in both. Names for clashes are also checked by themselves through insert_before_extension,
 * without files.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "storage/archive.h"

namespace {

// The fixed time makes clash names predictable, with 20250131_174502 as the stamp, and falls in
// the month that OutputTree takes as current, 2025/01-Jan.
const QDateTime kNow(QDate(2025, 1, 31), QTime(17, 45, 2));

void put(const QString &path, const QByteArray &content = QByteArrayLiteral("x"))
{
    // A failing QVERIFY returns from this helper alone; the calling test is marked as failed but
    // goes on with its next line.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

QByteArray content_of(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// An output folder with its archive and the current month's folder, as the window lays them out.
struct OutputTree {
    // Members are initialised in the order they are declared, so the temporary folder must stay
    // first, and out must come before the two paths built on it.
    QTemporaryDir dir;
    QString out = dir.filePath(QStringLiteral("output"));
    QString archive = out + QStringLiteral("/Archive");
    QString current = out + QStringLiteral("/2025/01-Jan");

    QString at(const QString &relative) const { return out + QLatin1Char('/') + relative; }
    ArchiveOutcome run() const
    {
        // Made here and not on construction, so a test can fill the tree first; mkpath leaves a
        // folder that already exists as it is.
        QDir().mkpath(current);
        QDir().mkpath(archive);
        return move_old_receipts(out, archive, current, kNow);
    }
};

} // namespace

class TestArchive : public QObject {
    Q_OBJECT

private slots:
    void walk_moves_old_receipts_only();
    void clash_names_data();
    void clash_names();
    void nothing_old_moves_nothing();
    void failed_move_stops_the_walk();
    void symbolic_links_are_not_followed();
};

void TestArchive::walk_moves_old_receipts_only()
{
    OutputTree tree;
    QVERIFY(tree.dir.isValid());
    // These cover both kinds of document, a numbered name, capitals in the extension, a file
    // straight in the output folder, and a folder inside the current month, which is not spared
    // with it.
    const QStringList moving = {
        QStringLiteral("2024/12-Dec/receipt_20241201_090000.png"),
        QStringLiteral("2024/12-Dec/receipt_20241201_090000.pdf"),
        QStringLiteral("2024/11-Nov/receipt_20241130_235959_2.Png"),
        QStringLiteral("receipt_20240101_000000.PDF"),
        QStringLiteral("2025/01-Jan/extra/receipt_20250102_101010.PDF"),
    };
    // Only the names the program gives its documents move; the user's own files stay.
    const QStringList staying = {
        QStringLiteral("2024/12-Dec/.hidden.pdf"),
        QStringLiteral("2024/12-Dec/tax return 2024.pdf"),
        QStringLiteral("2024/12-Dec/holiday.Png"),
        QStringLiteral("2024/12-Dec/receipt_a.png"),
        QStringLiteral("2024/12-Dec/receipt_20241201_0900.png"),
        QStringLiteral("2024/12-Dec/receipt_20241201_090000_.pdf"),
        QStringLiteral("2024/12-Dec/receipt_20241201_090000_x.pdf"),
        QStringLiteral("2024/12-Dec/Receipt_20241201_090000.pdf"),
        QStringLiteral("2024/12-Dec/receipt_20241201_090000.pdf.txt"),
        QStringLiteral("2024/12-Dec/notes.txt"),
        QStringLiteral("2024/12-Dec/photo.jpg"),
        QStringLiteral("2024/12-Dec/noext"),
        QStringLiteral("2024/12-Dec/pdf"),
        QStringLiteral("2025/01-Jan/receipt_now.pdf"),
        QStringLiteral("Archive/old.pdf"),
        QStringLiteral("Archives/x.pdf"),
        QStringLiteral("Archive old/y.png"),
        QStringLiteral("Archive/2024/12-Dec/receipt_20241201_090000.png"),
        QStringLiteral("Archive/2024/12-Dec/receipt_20241201_090000.pdf"),
        QStringLiteral("Archive/2024/12-Dec/receipt_20241201_090000_20250131_174502.pdf"),
    };
    // The content of a file is its own relative path, so after the run it tells where the file
    // came from.
    for (const QString &f : moving + staying)
        put(tree.at(f), f.toUtf8());

    const ArchiveOutcome outcome = tree.run();
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    QCOMPARE(outcome.moved_count(), moving.size());

    // The archive already holds the December png, so the moved one gets the stamp before its
    // extension. For the pdf the stamped name is taken as well, so _1 follows the stamp. The other
    // three find their names free and keep them, capitals included.
    const QMap<QString, QString> expected = {
        { QStringLiteral("2024/12-Dec/receipt_20241201_090000.png"),
            QStringLiteral("Archive/2024/12-Dec/receipt_20241201_090000_20250131_174502.png") },
        { QStringLiteral("2024/12-Dec/receipt_20241201_090000.pdf"),
            QStringLiteral("Archive/2024/12-Dec/receipt_20241201_090000_20250131_174502_1.pdf") },
        { QStringLiteral("2024/11-Nov/receipt_20241130_235959_2.Png"),
            QStringLiteral("Archive/2024/11-Nov/receipt_20241130_235959_2.Png") },
        { QStringLiteral("receipt_20240101_000000.PDF"),
            QStringLiteral("Archive/receipt_20240101_000000.PDF") },
        { QStringLiteral("2025/01-Jan/extra/receipt_20250102_101010.PDF"),
            QStringLiteral("Archive/2025/01-Jan/extra/receipt_20250102_101010.PDF") },
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(!QFileInfo::exists(tree.at(it.key())), qPrintable(it.key()));
        QCOMPARE(content_of(tree.at(it.value())), it.key().toUtf8());
    }
    // The reported pairs must match the table too; a source that is not in it gives an empty
    // string from value() and so fails the comparison.
    for (const ArchivedFile &m : outcome.moved)
        QCOMPARE(QDir(tree.out).relativeFilePath(m.to),
            expected.value(QDir(tree.out).relativeFilePath(m.from)));
    // Files already in the archive are untouched, and so is everything else that stays.
    for (const QString &f : staying)
        QCOMPARE(content_of(tree.at(f)), f.toUtf8());
    // Emptied month folders stay where they were.
    QVERIFY(QFileInfo(tree.at(QStringLiteral("2024/11-Nov"))).isDir());
    // The walk visits each folder before the folders inside it.
    QCOMPARE(QDir(tree.out).relativeFilePath(outcome.moved.front().from),
        QStringLiteral("receipt_20240101_000000.PDF"));
}

void TestArchive::clash_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stamped");
    QTest::newRow("plain") << QStringLiteral("receipt.pdf") << QStringLiteral("receipt_S.pdf");
    QTest::newRow("capitals kept") << QStringLiteral("a.b.PNG") << QStringLiteral("a.b_S.PNG");
    // With nothing but dots in front of the last dot there is no extension to split off, so the
    // stamp goes to the end; .a.png below has a letter there and is split.
    QTest::newRow("leading dot only") << QStringLiteral(".pdf") << QStringLiteral(".pdf_S");
    QTest::newRow("leading dots only") << QStringLiteral("..png") << QStringLiteral("..png_S");
    QTest::newRow("hidden with extension")
        << QStringLiteral(".a.png") << QStringLiteral(".a_S.png");
    QTest::newRow("no extension") << QStringLiteral("noext") << QStringLiteral("noext_S");
}

void TestArchive::clash_names()
{
    QFETCH(QString, name);
    QFETCH(QString, stamped);
    QCOMPARE(insert_before_extension(name, QStringLiteral("_S")), stamped);
}

void TestArchive::nothing_old_moves_nothing()
{
    OutputTree tree;
    put(tree.at(QStringLiteral("2025/01-Jan/receipt_1.pdf")));
    put(tree.at(QStringLiteral("2025/01-Jan/receipt_1.png")));
    const ArchiveOutcome outcome = tree.run();
    QVERIFY(outcome.ok());
    QCOMPARE(outcome.moved_count(), 0);
    QVERIFY(QFileInfo::exists(tree.at(QStringLiteral("2025/01-Jan/receipt_1.pdf"))));
}

void TestArchive::failed_move_stops_the_walk()
{
    // The years show where the walk stops: 2022 is moved, 2023 fails because its archive folder
    // cannot be made, and 2024 is not reached. The count of one below rests on the years being
    // taken in ascending order.
    OutputTree tree;
    put(tree.at(QStringLiteral("2022/01-Jan/receipt_20220101_000000.pdf")));
    put(tree.at(QStringLiteral("2023/05-May/receipt_20230501_000000.pdf")));
    put(tree.at(QStringLiteral("2024/02-Feb/receipt_20240201_000000.pdf")));
    // A file where the archive needs a folder: the move into it cannot happen.
    put(tree.at(QStringLiteral("Archive/2023")));

    const ArchiveOutcome outcome = tree.run();
    QVERIFY(!outcome.ok());
    QVERIFY2(outcome.error.contains(QStringLiteral("2023")), qPrintable(outcome.error));
    QCOMPARE(outcome.moved_count(), 1);
    QVERIFY(QFileInfo::exists(
        tree.at(QStringLiteral("Archive/2022/01-Jan/receipt_20220101_000000.pdf"))));
    QVERIFY(QFileInfo::exists(tree.at(QStringLiteral("2023/05-May/receipt_20230501_000000.pdf"))));
    QVERIFY(QFileInfo::exists(tree.at(QStringLiteral("2024/02-Feb/receipt_20240201_000000.pdf"))));
}

void TestArchive::symbolic_links_are_not_followed()
{
    OutputTree tree;
    QTemporaryDir elsewhere;
    put(elsewhere.filePath(QStringLiteral("outside.pdf")));
    QDir().mkpath(tree.out);
    if (!QFile::link(elsewhere.path(), tree.at(QStringLiteral("linked_folder"))))
        QSKIP("symbolic links are not available here");
    QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("outside.pdf")),
        tree.at(QStringLiteral("receipt_20240101_000001.pdf"))));
    // Both links are passed over: the one to a folder, and the one whose own name fits the receipt
    // pattern.
    const ArchiveOutcome kept = tree.run();
    QVERIFY(kept.ok());
    QCOMPARE(kept.moved_count(), 0);
    QVERIFY(QFileInfo::exists(elsewhere.filePath(QStringLiteral("outside.pdf"))));
    QVERIFY(QFileInfo(tree.at(QStringLiteral("receipt_20240101_000001.pdf"))).isSymLink());

    // A link inside the archive must not carry receipts out of it.
    QTemporaryDir target;
    // The first run made the archive folder, which this link needs. It leads 2024 to a folder
    // outside, so archiving the March receipt must fail, leave the receipt in place and put
    // nothing into the target.
    QVERIFY(QFile::link(target.path(), tree.at(QStringLiteral("Archive/2024"))));
    put(tree.at(QStringLiteral("2024/03-Mar/receipt_20240301_000000.pdf")));
    const ArchiveOutcome refused = tree.run();
    QVERIFY(!refused.ok());
    QVERIFY(QFileInfo::exists(tree.at(QStringLiteral("2024/03-Mar/receipt_20240301_000000.pdf"))));
    QVERIFY(QDir(target.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestArchive)
#include "test_archive.moc"
