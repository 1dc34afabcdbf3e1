/*
 * Checks how a document type becomes a number prefix and a counter file name, and how a counter
 * file's bytes become the printed number and the text of the next counter. Each test slot is run
 * by Qt Test once per row of the slot with the same name plus _data. The number test follows one
 * path: bytes are read into a counter, which is printed behind INV, then stepped by one and
 * written back as text.
 */
#include <QTest>

#include "model/document_number.h"

class TestDocumentNumber : public QObject {
    Q_OBJECT

private slots:
    void prefixes_data();
    void prefixes();
    void number_text_data();
    void number_text();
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
    // The blanks around the type are ignored before the prefix is chosen, while a type outside the
    // known ones, or one in another letter case, falls to DOC.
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
    // The minus sign counts towards the four places, so -3 is padded to -003 and not to -0003; the
    // hyphen before it belongs to the prefix.
    QTest::newRow("negative") << QByteArray("-3") << "INV--003"
                              << "-2";
    QTest::newRow("minus one") << QByteArray("-1") << "INV--001"
                               << "0";
    // Stepping up moves a negative counter towards zero, and here the text also loses a digit:
    // -100 becomes -99.
    QTest::newRow("negative carry") << QByteArray("-100") << "INV--100"
                                    << "-99";
    QTest::newRow("long negative") << QByteArray("-12345") << "INV--12345"
                                   << "-12344";
    QTest::newRow("zero") << QByteArray("0") << "INV-0000"
                          << "1";
    QTest::newRow("negative zero") << QByteArray("-0") << "INV-0000"
                                   << "1";
    // The literal is split because a hex escape takes in every hex digit that follows, so the 5
    // would otherwise become part of \xBF.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                   "5")
                                     << "INV-0005"
                                     << "6";
    // Twenty nines exceed a 64-bit integer, and the step carries through all of them into a new
    // digit.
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
    // A failed QVERIFY leaves the slot, so the counter is not dereferenced below when nothing was
    // read.
    QVERIFY(read.has_value());
    QCOMPARE(document_number_text(QStringLiteral("INV"), *read), number);
    QCOMPARE(counter_text(next_counter(*read)), next);
}

QTEST_APPLESS_MAIN(TestDocumentNumber)
#include "test_document_number.moc"
