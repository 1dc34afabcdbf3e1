/*
 * Checks the currency table and the conversions between typed text, doubles and money text.
 * Reading is lenient about commas and outer blanks but takes a text as a whole or counts it as 0.
 * Formatting rounds the exact value of the double to two places and groups the digits, and
 * splitting gives the same rounded value as a whole part and cents. Whole numbers have a stricter
 * reader of their own that keeps the digits as text and reports failure separately from zero. Most
 * slots are driven by data rows, and one test sends values through formatting and reading in turn.
 */
#include <QTest>

#include <cmath>
#include <limits>

#include "model/currency.h"
#include "model/money_text.h"
#include "model/number_reading.h"

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
} // namespace

class TestMoneyText : public QObject {
    Q_OBJECT

private slots:
    void currency_table();
    void unknown_currency_falls_back_to_naira();

    void parse_float_reading_data();
    void parse_float_reading();
    void parse_float_reads_money_text_back();

    void format_currency_data();
    void format_currency();
    void format_currency_of_text_data();
    void format_currency_of_text();

    void split_currency_parts_data();
    void split_currency_parts();

    void whole_number_reading_data();
    void whole_number_reading();
};

// Pins the order of the table as well as its contents, since entries are compared by position. A
// currency added, removed or moved in the program must be changed here too.
void TestMoneyText::currency_table()
{
    struct Row {
        const char *name, *symbol, *major, *minor, *minor_symbol;
    };
    // The three signs outside ASCII: U+20A6 naira, "GH" U+20B5 cedi, U+00A3 pound.
    const Row rows[] = {
        { "NGN - Nigerian Naira", "\u20A6", "Naira", "Kobo", "K" },
        { "ZAR - South African Rand", "R", "Rand", "Cents", "c" },
        { "GHS - Ghana Cedi", "GH\u20B5", "Cedi", "Pesewas", "p" },
        { "KES - Kenyan Shilling", "KSh", "Shilling", "Cents", "c" },
        { "XOF - CFA Franc", "CFA", "Franc", "Centimes", "c" },
        { "USD - US Dollar", "$", "Dollar", "Cents", "c" },
        { "GBP - British Pound", "\u00A3", "Pound", "Pence", "p" },
    };
    const auto table = currencies();
    // The sizes are compared first because a failed QCOMPARE leaves the slot, so the loop cannot
    // index past the expected rows.
    QCOMPARE(table.size(), std::size(rows));
    for (size_t i = 0; i < table.size(); ++i) {
        const CurrencyEntry &entry = table[i];
        const QString name = QString::fromUtf8(rows[i].name);
        QCOMPARE(entry.display_name, name);
        // The code has to equal the first three characters of the display name, so NGN - Nigerian
        // Naira must carry NGN.
        QCOMPARE(entry.info.code, name.left(3));
        QCOMPARE(entry.info.symbol, QString::fromUtf8(rows[i].symbol));
        QCOMPARE(entry.info.major, QString::fromUtf8(rows[i].major));
        QCOMPARE(entry.info.minor, QString::fromUtf8(rows[i].minor));
        QCOMPARE(entry.info.minor_symbol, QString::fromUtf8(rows[i].minor_symbol));
        // The addresses are compared, so the lookup must return a reference to the table's own
        // entry and not to an equal copy.
        QCOMPARE(&currency_info_for(name), &entry.info);
    }
    // The same signs are built again from their code points, which does not depend on how the
    // string literals above are encoded.
    QCOMPARE(table[0].info.symbol, QString(QChar(0x20A6)));
    QCOMPARE(table[2].info.symbol, QStringLiteral("GH") + QChar(0x20B5));
    QCOMPARE(table[6].info.symbol, QString(QChar(0x00A3)));
    QCOMPARE(kDefaultCurrencyName, QString::fromUtf8(rows[0].name));
}

void TestMoneyText::unknown_currency_falls_back_to_naira()
{
    QCOMPARE(currency_info_for(QString()).code, QStringLiteral("NGN"));
    QCOMPARE(currency_info_for(QStringLiteral("EUR - Euro")).code, QStringLiteral("NGN"));
    // The name must match exactly; one leading blank is enough to make it unknown and select the
    // fallback.
    QCOMPARE(currency_info_for(QStringLiteral(" USD - US Dollar")).code, QStringLiteral("NGN"));
}

void TestMoneyText::parse_float_reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("plain") << "12.5" << 12.5;
    QTest::newRow("blanks around") << "  12.5 \t" << 12.5;
    // Commas are dropped wherever they stand, with no check of the grouping, so 1,2,3 reads as
    // 123.
    QTest::newRow("commas anywhere") << "1,2,3" << 123.0;
    QTest::newRow("leading comma") << ",5" << 5.0;
    QTest::newRow("comma next to point") << "1,.5" << 1.5;
    QTest::newRow("money text") << "1,234.50" << 1234.5;
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("point last") << "5." << 5.0;
    QTest::newRow("signed") << "-7.25" << -7.25;
    QTest::newRow("plus sign") << "+3" << 3.0;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("exponent upper, signed") << "2.5E-2" << 0.025;
    QTest::newRow("exponent after point") << "5.e1" << 50.0;
    QTest::newRow("underscore") << "1_000" << 1000.0;
    // Underscores are dropped between digits in the whole part, the fraction and the exponent
    // alike: this is 10.25 times ten to the power 10.
    QTest::newRow("underscores in all parts") << "1_0.2_5e1_0" << 10.25e10;
    // An underscore needs a digit on both sides. Doubled, at an end, or beside a point or exponent
    // sign, it makes the whole text unreadable.
    QTest::newRow("double underscore") << "1__000" << 0.0;
    QTest::newRow("leading underscore") << "_1" << 0.0;
    QTest::newRow("trailing underscore") << "1_" << 0.0;
    QTest::newRow("underscore beside point") << "1_.5" << 0.0;
    QTest::newRow("underscore after point") << "1._5" << 0.0;
    QTest::newRow("underscore after exponent sign") << "1e_5" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blanks only") << "   " << 0.0;
    QTest::newRow("point only") << "." << 0.0;
    QTest::newRow("sign only") << "-" << 0.0;
    QTest::newRow("double sign") << "--5" << 0.0;
    QTest::newRow("exponent without digits") << "1e" << 0.0;
    QTest::newRow("exponent only") << "e5" << 0.0;
    QTest::newRow("inner blank") << "1 000" << 0.0;
    QTest::newRow("blank after sign") << "- 5" << 0.0;
    QTest::newRow("currency sign") << QString(QChar(0x20A6) + QStringLiteral("500")) << 0.0;
    QTest::newRow("percent sign") << "7.5%" << 0.0;
    // The digits in front are not used on their own: the result is 0, not 12.
    QTest::newRow("trailing letters") << "12abc" << 0.0;
    QTest::newRow("hexadecimal") << "0x10" << 0.0;
    QTest::newRow("hex float") << "0x1p3" << 0.0;
    // U+0661 is a decimal digit in Unicode, yet it is not accepted as one here.
    QTest::newRow("arabic-indic digits") << QString(QChar(0x0661)) << 0.0;
    QTest::newRow("overflow") << "1e400" << kInf;
    QTest::newRow("negative overflow") << "-1e400" << -kInf;
    // Four hundred nines overflow without an exponent, as the largest double has 309 digits before
    // the point.
    QTest::newRow("long overflow") << QString(400, u'9') << kInf;
    // The exponent itself does not fit a 64-bit integer, and the result must still be infinity and
    // not an unreadable 0.
    QTest::newRow("huge exponent") << "1e99999999999999999999" << kInf;
    QTest::newRow("underflow") << "1e-400" << 0.0;
    // A zero stays zero whatever its exponent, so a large exponent alone must not be taken for an
    // overflow.
    QTest::newRow("zero with huge exponent") << "0e999999" << 0.0;
    // This value sits at the very edge of the range and must come back as a finite number.
    QTest::newRow("largest double")
        << "1.7976931348623157e308" << std::numeric_limits<double>::max();
    QTest::newRow("inf") << "inf" << kInf;
    QTest::newRow("Infinity") << "Infinity" << kInf;
    QTest::newRow("-INF") << "-INF" << -kInf;
    QTest::newRow("+iNfInItY") << "+iNfInItY" << kInf;
    // The special words are accepted in any letter case but only complete: inf and infinity are
    // read, while infin and nan1 count as 0.
    QTest::newRow("infin") << "infin" << 0.0;
    QTest::newRow("nan") << "nan" << kNan;
    QTest::newRow("-NaN") << " -NaN " << kNan;
    QTest::newRow("nan1") << "nan1" << 0.0;
}

void TestMoneyText::parse_float_reading()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    const double value = parse_float(text);
    // Any NaN is accepted, whatever its sign, so the row -NaN can share the expected value of nan.
    if (std::isnan(expected))
        QVERIFY(std::isnan(value));
    else
        QCOMPARE(value, expected);
}

void TestMoneyText::parse_float_reads_money_text_back()
{
    // Every money text reads back as the two-place value it shows.
    const struct {
        double value;
        double shown;
    } cases[] = { { 0.0, 0.0 }, { 0.01, 0.01 }, { 1234.5, 1234.5 }, { -1234.5, -1234.5 },
        { 2.675, 2.67 }, { 1234.565, 1234.57 }, { 1e16, 1e16 }, { 98765432.104, 98765432.1 } };
    // The leading :: reaches the free function, because inside this class the bare name means the
    // test slot. The case 2.675 becomes 2.67 and is then read back as 2.67, so what was rounded
    // away does not return.
    for (const auto &c : cases)
        QCOMPARE(parse_float(::format_currency(c.value)), c.shown);
    // Negative zero compares equal to zero, so only the sign bit shows that the minus was kept.
    QVERIFY(std::signbit(parse_float(QStringLiteral("-0.00"))));
}

void TestMoneyText::format_currency_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << 0.0 << "0.00";
    QTest::newRow("half") << 0.5 << "0.50";
    QTest::newRow("grouped") << 1234.5 << "1,234.50";
    QTest::newRow("negative grouped") << -1234.5 << "-1,234.50";
    QTest::newRow("ten million") << 1e7 << "10,000,000.00";
    // Grouping has to follow rounding: 999.999 has three digits before the point, but its rounded
    // value 1000.00 needs a comma.
    QTest::newRow("three digits") << 999.999 << "1,000.00";
    // 0.125 and 0.375 are exact in binary and so are true ties, which go to the even last digit:
    // 0.12 and 0.38.
    QTest::newRow("tie to even down") << 0.125 << "0.12";
    QTest::newRow("tie to even up") << 0.375 << "0.38";
    // 2.675 has no exact double and is stored slightly below, so it rounds down without being a
    // tie; 1234.565 is stored slightly above and rounds up.
    QTest::newRow("2.675 lies below") << 2.675 << "2.67";
    QTest::newRow("1234.565 lies above") << 1234.565 << "1,234.57";
    QTest::newRow("1.005 lies below") << 1.005 << "1.00";
    QTest::newRow("rounds to zero from below") << -0.004 << "-0.00";
    QTest::newRow("negative zero") << -0.0 << "-0.00";
    QTest::newRow("1e16") << 1e16 << "10,000,000,000,000,000.00";
    // Every digit of the exact value is written out, with no exponent and no zeros put in place of
    // digits.
    QTest::newRow("largest double")
        << std::numeric_limits<double>::max()
        << "179,769,313,486,231,570,814,527,423,731,704,356,798,070,567,525,844,996,598,917,476,"
           "803,157,260,780,028,538,760,589,558,632,766,878,171,540,458,953,514,382,464,234,321,"
           "326,889,464,182,768,467,546,703,537,516,986,049,910,576,551,282,076,245,490,090,389,"
           "328,944,075,868,508,455,133,942,304,583,236,903,222,948,165,808,559,332,123,348,274,"
           "797,826,204,144,723,168,738,177,180,919,299,881,250,404,026,184,124,858,368.00";
    QTest::newRow("smallest positive") << std::numeric_limits<double>::denorm_min() << "0.00";
    QTest::newRow("inf") << kInf << "inf";
    QTest::newRow("-inf") << -kInf << "-inf";
    QTest::newRow("nan") << kNan << "nan";
    // The sign of a NaN is not shown, unlike that of an infinity or of negative zero.
    QTest::newRow("negative nan") << -kNan << "nan";
}

void TestMoneyText::format_currency()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(::format_currency(value), expected);
}

// Text goes through the same reading as parse_float before it is formatted, so unreadable and
// empty text both come out as 0.00.
void TestMoneyText::format_currency_of_text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("typed number") << " 1500 "
                                  << "1,500.00";
    QTest::newRow("money text") << "1,234.50"
                                << "1,234.50";
    QTest::newRow("unreadable") << "abc"
                                << "0.00";
    QTest::newRow("empty") << ""
                           << "0.00";
    QTest::newRow("infinity") << "-inf"
                              << "-inf";
}

void TestMoneyText::format_currency_of_text()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::format_currency(text), expected);
}

void TestMoneyText::split_currency_parts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("whole");
    QTest::addColumn<QString>("cents");

    QTest::newRow("grouped") << 1234.5 << "1,234"
                             << "50";
    QTest::newRow("five hundredths") << 0.05 << "0"
                                     << "05";
    QTest::newRow("negative grouped") << -1234.5 << "-1,234"
                                      << "50";
    // A whole part of zero carries no sign, so -0.5 splits into 0 and 50 just as 0.5 would. From
    // -1 downwards the sign stays on the whole part, and the cents are without a sign in every
    // row.
    QTest::newRow("negative above -1") << -0.5 << "0"
                                       << "50";
    QTest::newRow("rounds to zero from below") << -0.004 << "0"
                                               << "00";
    QTest::newRow("negative one") << -1.0 << "-1"
                                  << "00";
    // The value is rounded before it is split, so the carry reaches the whole part instead of
    // leaving 999 with 100 cents.
    QTest::newRow("rounding carries") << 999.995 << "1,000"
                                      << "00";
    QTest::newRow("tie to even") << 0.125 << "0"
                                 << "12";
    QTest::newRow("1e16") << 1e16 << "10,000,000,000,000,000"
                          << "00";
    // Here a NaN becomes 0 and 00, whereas format_currency shows it as nan; the infinities keep
    // their word and get 00 as cents.
    QTest::newRow("nan counts as zero") << kNan << "0"
                                        << "00";
    QTest::newRow("inf") << kInf << "inf"
                         << "00";
    QTest::newRow("-inf") << -kInf << "-inf"
                          << "00";
}

void TestMoneyText::split_currency_parts()
{
    QFETCH(double, value);
    QFETCH(QString, whole);
    QFETCH(QString, cents);
    const CurrencyParts parts = ::split_currency_parts(value);
    QCOMPARE(parts.whole, whole);
    QCOMPARE(parts.cents, cents);
}

void TestMoneyText::whole_number_reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<QString>("digits");

    QTest::newRow("plain") << "7" << true << false << "7";
    QTest::newRow("line end") << "7\r\n" << true << false << "7";
    QTest::newRow("leading zeros") << "0042" << true << false << "42";
    QTest::newRow("plus") << "+5" << true << false << "5";
    QTest::newRow("negative") << "-3" << true << true << "3";
    // Leading zeros are dropped and zero is stored without a sign, so -000 and 0 have one common
    // form.
    QTest::newRow("negative zero") << "-000" << true << false << "0";
    QTest::newRow("underscore") << "1_000" << true << false << "1000";
    // Thirty digits are far beyond a 64-bit integer, so the value has to be kept as text.
    QTest::newRow("long") << "123456789012345678901234567890" << true << false
                          << "123456789012345678901234567890";
    QTest::newRow("empty") << "" << false << false << "";
    QTest::newRow("letters") << "abc" << false << false << "";
    QTest::newRow("decimal") << "5.0" << false << false << "";
    QTest::newRow("double underscore") << "1__0" << false << false << "";
    // Commas are refused here although parse_float drops them, and so is a decimal point even when
    // only a zero follows.
    QTest::newRow("comma") << "1,000" << false << false << "";
    QTest::newRow("inner blank") << "1 0" << false << false << "";
    QTest::newRow("sign only") << "-" << false << false << "";
}

void TestMoneyText::whole_number_reading()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, negative);
    QFETCH(QString, digits);
    const auto read = parse_whole_number(text);
    QCOMPARE(read.has_value(), valid);
    // For refused texts the columns negative and digits are only fillers, and there is no value to
    // compare them with.
    if (valid) {
        QCOMPARE(read->negative, negative);
        QCOMPARE(read->digits, digits);
    }
}

QTEST_APPLESS_MAIN(TestMoneyText)
#include "test_money_text.moc"
