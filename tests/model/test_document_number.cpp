#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "model/document_number.h"

namespace {

QByteArray file_content(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

void write_file(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

} // namespace

class TestDocumentNumber : public QObject {
    Q_OBJECT

private slots:
    void prefixes_data();
    void prefixes();
    void number_text_data();
    void number_text();
    void counter_sequence_across_types();
    void hand_edited_counter_data();
    void hand_edited_counter();
    void unreadable_counter_is_left_alone_data();
    void unreadable_counter_is_left_alone();
    void folder_in_place_of_the_file();
    void missing_data_folder_is_created();
    void unwritable_folder_reports_and_keeps_the_file();
    void data_folder_that_is_a_file();
};

void TestDocumentNumber::prefixes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("file");
    QTest::newRow("invoice") << "Invoice"
                             << "INV"
                             << "inv_counter.txt";
    QTest::newRow("receipt") << "Receipt"
                             << "REC"
                             << "rec_counter.txt";
    QTest::newRow("proforma") << "Proforma Invoice"
                              << "PRO"
                              << "pro_counter.txt";
    QTest::newRow("sales receipt") << " Sales Receipt "
                                   << "SAL"
                                   << "sal_counter.txt";
    QTest::newRow("other") << "Quotation"
                           << "DOC"
                           << "doc_counter.txt";
    QTest::newRow("case matters") << "invoice"
                                  << "DOC"
                                  << "doc_counter.txt";
    QTest::newRow("empty") << ""
                           << "DOC"
                           << "doc_counter.txt";
}

void TestDocumentNumber::prefixes()
{
    QFETCH(QString, type);
    QFETCH(QString, prefix);
    QFETCH(QString, file);
    QCOMPARE(document_prefix(type), prefix);
    QCOMPARE(counter_file_name(prefix), file);
}

void TestDocumentNumber::number_text_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("next");
    QTest::newRow("first") << QByteArray("1") << "INV-0001"
                           << "2";
    QTest::newRow("line end") << QByteArray("7\n") << "INV-0007"
                              << "8";
    QTest::newRow("windows line end") << QByteArray(" 7\r\n") << "INV-0007"
                                      << "8";
    QTest::newRow("leading zeros") << QByteArray("0042") << "INV-0042"
                                   << "43";
    QTest::newRow("underscore") << QByteArray("1_000") << "INV-1000"
                                << "1001";
    QTest::newRow("plus") << QByteArray("+9") << "INV-0009"
                          << "10";
    QTest::newRow("five digits") << QByteArray("9999") << "INV-9999"
                                 << "10000";
    QTest::newRow("beyond four digits") << QByteArray("12345") << "INV-12345"
                                        << "12346";
    QTest::newRow("negative") << QByteArray("-3") << "INV--003"
                              << "-2";
    QTest::newRow("minus one") << QByteArray("-1") << "INV--001"
                               << "0";
    QTest::newRow("negative carry") << QByteArray("-100") << "INV--100"
                                    << "-99";
    QTest::newRow("long negative") << QByteArray("-12345") << "INV--12345"
                                   << "-12344";
    QTest::newRow("zero") << QByteArray("0") << "INV-0000"
                          << "1";
    QTest::newRow("negative zero") << QByteArray("-0") << "INV-0000"
                                   << "1";
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "5")
                                     << "INV-0005"
                                     << "6";
    QTest::newRow("beyond 64 bits")
        << QByteArray("99999999999999999999") << "INV-99999999999999999999"
        << "100000000000000000000";
}

void TestDocumentNumber::number_text()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, number);
    QFETCH(QString, next);
    const auto read = read_counter(content);
    QVERIFY(read.has_value());
    QCOMPARE(document_number_text(QStringLiteral("INV"), *read), number);
    QCOMPARE(counter_text(next_counter(*read)), next);
}

void TestDocumentNumber::counter_sequence_across_types()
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
    QCOMPARE(draw_next_document_number(data, QStringLiteral("Quote")).number,
        QStringLiteral("DOC-0001"));
    QCOMPARE(file_content(QDir(data).filePath(QStringLiteral("inv_counter.txt"))), QByteArray("3"));
    QCOMPARE(file_content(QDir(data).filePath(QStringLiteral("rec_counter.txt"))), QByteArray("2"));
    QCOMPARE(file_content(QDir(data).filePath(QStringLiteral("doc_counter.txt"))), QByteArray("2"));
    // Only the counter files, no leftovers of the atomic writes.
    QCOMPARE(QDir(data).entryList(QDir::Files).size(), 5);

    QTemporaryDir other;
    QCOMPARE(draw_next_document_number(other.path(), QStringLiteral("Invoice")).number,
        QStringLiteral("INV-0001"));
}

void TestDocumentNumber::hand_edited_counter_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QByteArray>("left");
    QTest::newRow("leading zeros") << QByteArray("0042") << "INV-0042" << QByteArray("43");
    QTest::newRow("line end") << QByteArray("7\n") << "INV-0007" << QByteArray("8");
    QTest::newRow("negative") << QByteArray("-3") << "INV--003" << QByteArray("-2");
}

void TestDocumentNumber::hand_edited_counter()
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

void TestDocumentNumber::unreadable_counter_is_left_alone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason_part");
    QTest::newRow("empty") << QByteArray() << "empty";
    QTest::newRow("blank") << QByteArray(" \n") << "empty";
    QTest::newRow("letters") << QByteArray("abc") << "\"abc\"";
    QTest::newRow("decimal") << QByteArray("5.0") << "\"5.0\"";
    QTest::newRow("double underscore") << QByteArray("1__0") << "\"1__0\"";
    QTest::newRow("two numbers") << QByteArray("12\n13") << "not a whole number";
    QTest::newRow("broken utf-8") << QByteArray("\xFF"
                                                "12")
                                  << "not a whole number";
}

void TestDocumentNumber::unreadable_counter_is_left_alone()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason_part);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("rec_counter.txt"));
    write_file(path, content);
    const DocumentNumberResult result
        = draw_next_document_number(dir.path(), QStringLiteral("Receipt"));
    QVERIFY(!result.ok());
    QVERIFY(result.number.isEmpty());
    QCOMPARE(result.error->kind, CounterError::Kind::NotANumber);
    QCOMPARE(result.error->file_path, path);
    QVERIFY2(result.error->reason.contains(reason_part), qPrintable(result.error->reason));
    QCOMPARE(file_content(path), content);
    // Asking again changes nothing either.
    QVERIFY(!draw_next_document_number(dir.path(), QStringLiteral("Receipt")).ok());
    QCOMPARE(file_content(path), content);
}

void TestDocumentNumber::folder_in_place_of_the_file()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("inv_counter.txt")));
    const DocumentNumberResult result
        = draw_next_document_number(dir.path(), QStringLiteral("Invoice"));
    QVERIFY(!result.ok());
    QCOMPARE(result.error->kind, CounterError::Kind::CannotRead);
    QVERIFY(QFileInfo(QDir(dir.path()).filePath(QStringLiteral("inv_counter.txt"))).isDir());
}

void TestDocumentNumber::missing_data_folder_is_created()
{
    QTemporaryDir dir;
    const QString data = QDir(dir.path()).filePath(QStringLiteral("gone/data"));
    QCOMPARE(draw_next_document_number(data, QStringLiteral("Invoice")).number,
        QStringLiteral("INV-0001"));
    QCOMPARE(file_content(QDir(data).filePath(QStringLiteral("inv_counter.txt"))), QByteArray("2"));
}

void TestDocumentNumber::unwritable_folder_reports_and_keeps_the_file()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("inv_counter.txt"));
    write_file(path, "41");
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool writable
        = QFile(QDir(dir.path()).filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly);
    if (writable) {
        QFile::setPermissions(
            dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSKIP("the folder stays writable for this user (running as root)");
    }
    const DocumentNumberResult result
        = draw_next_document_number(dir.path(), QStringLiteral("Invoice"));
    QFile::setPermissions(
        dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!result.ok());
    QCOMPARE(result.error->kind, CounterError::Kind::CannotWrite);
    QVERIFY(!result.error->reason.isEmpty());
    QCOMPARE(file_content(path), QByteArray("41"));
}

void TestDocumentNumber::data_folder_that_is_a_file()
{
    QTemporaryDir dir;
    const QString not_a_folder = QDir(dir.path()).filePath(QStringLiteral("data"));
    write_file(not_a_folder, "x");
    const DocumentNumberResult result
        = draw_next_document_number(not_a_folder, QStringLiteral("Invoice"));
    QVERIFY(!result.ok());
    QCOMPARE(result.error->kind, CounterError::Kind::CannotWrite);
    QCOMPARE(
        result.error->file_path, QDir(not_a_folder).filePath(QStringLiteral("inv_counter.txt")));
    QCOMPARE(file_content(not_a_folder), QByteArray("x"));
}

QTEST_APPLESS_MAIN(TestDocumentNumber)
#include "test_document_number.moc"
