// The page's own text forms: contact lines, the rate column and the VAT percentage.

#include <QTest>

#include <limits>

#include "render/page_body.h"
#include "render/page_header.h"
#include "render/receipt_page.h"

// Feeds tables of inputs to the free functions contact_lines, rate_text and vat_percent_text and
// compares the text they return. Qt Test runs each check once per row of the slot with the same
// name plus _data, and QFETCH finds the columns by name and type. The checks share no state and
// draw no page, so a row can be added or moved without touching the others.
class TestPageTexts : public QObject {
    Q_OBJECT

private slots:
    void contact_lines_data();
    void contact_lines();
    void rate_text_data();
    void rate_text();
    void vat_percent_text_data();
    void vat_percent_text();
};

void TestPageTexts::contact_lines_data()
{
    // contact_lines() reads these fields by position, so a row needs six strings, with an empty
    // one for each field left out.
    QTest::addColumn<QStringList>("fields"); // address, email, phone, tin, cac, website
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("nothing") << QStringList(6) << QStringList();
    QTest::newRow("phone only, no leading spaces") << QStringList { QString(), QString(),
        QStringLiteral("0803"), QString(), QString(), QString() }
                                                   << QStringList { QStringLiteral("0803") };
    QTest::newRow("email and phone, three spaces") << QStringList {
        QString(), QStringLiteral("a@b.ng"), QStringLiteral("0803"), QString(), QString(), QString()
    } << QStringList { QStringLiteral("a@b.ng   0803") };
    // With no phone the email stands alone on its line, without the three joining spaces.
    QTest::newRow("all, in order")
        << QStringList { QStringLiteral("12 Road"), QStringLiteral("a@b.ng"), QString(),
               QStringLiteral("99"), QStringLiteral("RC 1"), QStringLiteral("b.ng") }
        << QStringList { QStringLiteral("12 Road"), QStringLiteral("a@b.ng"),
               QStringLiteral("TIN: 99"), QStringLiteral("CAC: RC 1"),
               QStringLiteral("Website: b.ng") };
}

void TestPageTexts::contact_lines()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, lines);
    ReceiptPageData data;
    data.address = fields[0];
    data.email = fields[1];
    data.phone = fields[2];
    data.tin = fields[3];
    data.cac_number = fields[4];
    data.website = fields[5];
    // The leading :: picks the free function; without it the name would mean this slot, which
    // takes no arguments.
    QCOMPARE(::contact_lines(data), lines);
}

void TestPageTexts::rate_text_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("shown");
    QTest::newRow("cut, not rounded") << QStringLiteral("1,500.75") << QStringLiteral("1,500");
    QTest::newRow("negative cut toward zero") << QStringLiteral("-2.5") << QStringLiteral("-2");
    // Cutting gives -3, where rounding or taking the floor would give -4.
    QTest::newRow("-3.9") << QStringLiteral("-3.9") << QStringLiteral("-3");
    QTest::newRow("below one") << QStringLiteral("0.5") << QStringLiteral("0");
    QTest::newRow("millions") << QStringLiteral("1234567.89") << QStringLiteral("1,234,567");
    QTest::newRow("unreadable kept") << QStringLiteral("abc") << QStringLiteral("abc");
    // A typed zero keeps its decimals, while 0.5 above is cut to a plain 0.
    QTest::newRow("zero kept as typed") << QStringLiteral("0.00") << QStringLiteral("0.00");
    QTest::newRow("not finite kept") << QStringLiteral("inf") << QStringLiteral("inf");
}

void TestPageTexts::rate_text()
{
    QFETCH(QString, rate);
    QFETCH(QString, shown);
    QCOMPARE(::rate_text(rate), shown);
}

void TestPageTexts::vat_percent_text_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("text");
    QTest::newRow("7.5") << 7.5 << QStringLiteral("7.5");
    QTest::newRow("whole number keeps .0") << 10.0 << QStringLiteral("10.0");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0.0");
    // The sum is not exactly 0.3 as a double, so it takes 17 significant digits to read back as
    // the same value.
    QTest::newRow("shortest round trip") << 0.1 + 0.2 << QStringLiteral("0.30000000000000004");
    QTest::newRow("negative") << -5.0 << QStringLiteral("-5.0");
    QTest::newRow("0.0001 stays fixed") << 0.0001 << QStringLiteral("0.0001");
    // The exponent has at least two digits: 1e-05, not 1e-5.
    QTest::newRow("below 0.0001") << 0.00001 << QStringLiteral("1e-05");
    QTest::newRow("1.5e-7") << 1.5e-7 << QStringLiteral("1.5e-07");
    // Doubles of this size are 2 apart, so this is the last one before 1e16, where the exponent
    // form starts.
    QTest::newRow("just below 1e16") << 9999999999999998.0 << QStringLiteral("9999999999999998.0");
    QTest::newRow("1e16") << 1e16 << QStringLiteral("1e+16");
    QTest::newRow("large with digits") << 1.2345e20 << QStringLiteral("1.2345e+20");
    QTest::newRow("1e100") << 1e100 << QStringLiteral("1e+100");
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << QStringLiteral("inf");
}

void TestPageTexts::vat_percent_text()
{
    QFETCH(double, percent);
    QFETCH(QString, text);
    QCOMPARE(::vat_percent_text(percent), text);
}

QTEST_GUILESS_MAIN(TestPageTexts)
#include "test_page_texts.moc"
