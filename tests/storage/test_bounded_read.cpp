// Reading a whole file into memory of its own gives what the ordinary read gives, file for file:
// the same bytes (with a zero after them), the same refusals, and memory of its own only for a
// file that was read.

#include <QtTest>

#include <QTemporaryDir>

#include "storage/bounded_read.h"
#include "support_special_files.h"
#include "support_storage_files.h"

using storage_files::put;

namespace {

constexpr qint64 kLimit = 8 * 1024 * 1024;

// Bytes that differ from page to page, so that a piece read twice or left out shows.
QByteArray patterned(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 4096) % 26);
    return bytes;
}

} // namespace

class TestBoundedRead : public QObject {
    Q_OBJECT

private slots:
    void regular_files_data();
    void regular_files();
    void refused_files_data();
    void refused_files();
};

void TestBoundedRead::regular_files_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::newRow("empty") << qsizetype(0);
    QTest::newRow("one byte") << qsizetype(1);
    QTest::newRow("one page less a byte") << qsizetype(4095);
    QTest::newRow("one page") << qsizetype(4096);
    QTest::newRow("a few pages and some") << qsizetype(3 * 4096 + 17);
    // Memory of several huge pages, aligned to them.
    QTest::newRow("two huge pages to the byte") << qsizetype(4 * 1024 * 1024 - 2);
    QTest::newRow("a few huge pages and some") << qsizetype(5 * 1024 * 1024 + 4097);
    QTest::newRow("the limit") << qsizetype(kLimit);
}

void TestBoundedRead::regular_files()
{
    QFETCH(qsizetype, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    const QByteArray content = patterned(size);
    QVERIFY(put(path, content));

    const BoundedRead plain = read_regular_file(path, kLimit);
    QVERIFY(plain.read);
    QCOMPARE(plain.bytes, content);
    SeparateRead separate = read_regular_file_separately(path, kLimit);
    QVERIFY(separate.read.exists);
    QVERIFY(separate.read.read);
    QVERIFY(separate.read.error.isEmpty());
    QCOMPARE(separate.read.bytes, content);
    // Text functions may read up to the terminating zero, as in any QByteArray.
    QCOMPARE(separate.read.bytes.constData()[size], '\0');
#if defined(Q_OS_UNIX)
    QVERIFY(separate.memory);
    QCOMPARE(separate.memory.get(), static_cast<const void *>(separate.read.bytes.constData()));
#endif
}

void TestBoundedRead::refused_files_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("one byte over the limit") << QStringLiteral("over the limit");
    QTest::newRow("folder") << QStringLiteral("folder");
    for (const QString &kind : special_file_kinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

// What the ordinary read refuses is refused alike, never waited on, and holds no memory.
void TestBoundedRead::refused_files()
{
    QFETCH(QString, kind);
    ScratchDisk disk(1024);
    QTemporaryDir dir;
    if (kind == QLatin1String("link to /dev/zero") && !disk.ready())
        QSKIP("a private device node needs a tmpfs of its own, which only root can mount");
    const QString path = dir.filePath(QStringLiteral("data.json"));
    if (kind == QLatin1String("over the limit"))
        QVERIFY(put(path, patterned(kLimit + 1)));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else if (kind != QLatin1String("missing"))
        QVERIFY(make_special_file(kind, path, disk));

    const BoundedRead plain = read_regular_file(path, kLimit);
    const SeparateRead separate = read_regular_file_separately(path, kLimit);
    QVERIFY(!plain.read);
    QVERIFY(!separate.read.read);
    QCOMPARE(separate.read.exists, plain.exists);
    QCOMPARE(separate.read.exists, kind != QLatin1String("missing"));
    QCOMPARE(separate.read.error, plain.error);
    QCOMPARE(separate.read.error.isEmpty(), !plain.exists);
    QVERIFY(separate.read.bytes.isEmpty());
    QVERIFY(!separate.memory);
}

QTEST_GUILESS_MAIN(TestBoundedRead)
#include "test_bounded_read.moc"
