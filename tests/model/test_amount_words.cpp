/*
 * Checks the wording of amounts at three levels. number_to_words spells out a string of decimal
 * digits with commas and "and", clean_number_words strips those and capitalises the words, and
 * amount_to_words gives the finished text for a double and a currency. The tests share no state,
 * so they can run in any order.
 */
#include <QTest>

#include <cmath>
#include <limits>
#include <string>

#include "model/amount_words.h"
#include "model/currency.h"
#include "model/number_words.h"

namespace {
QString words_of(const char *decimal)
{
    return number_to_words(std::string_view(decimal));
}
// lead, then zeros, then tail: "1" and 6 zeros give one million.
QString with_zeros(const char *lead, int zeros, const char *tail = "")
{
    return QString::fromLatin1(lead) + QString(zeros, u'0') + QString::fromLatin1(tail);
}
} // namespace

class TestAmountWords : public QObject {
    Q_OBJECT

private slots:
    void converter_data();
    void converter();
    void converter_rejects_non_numbers();
    void converter_covers_every_double();

    void cleaning();

    void amount_words_data();
    void amount_words();
    void non_finite_amounts_have_no_words();
};

// Numbers are passed as digit strings because the longest row has 127 digits, far beyond any
// built-in integer type.
void TestAmountWords::converter_data()
{
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("words");

    QTest::newRow("zero") << "0"
                          << "zero";
    QTest::newRow("leading zeros") << "007"
                                   << "seven";
    QTest::newRow("minus zero") << "-0"
                                << "zero";
    QTest::newRow("teen") << "13"
                          << "thirteen";
    QTest::newRow("hyphenated tens") << "34"
                                     << "thirty-four";
    QTest::newRow("round tens") << "90"
                                << "ninety";
    QTest::newRow("hundred and") << "101"
                                 << "one hundred and one";
    // Groups of three digits are separated by a comma, while "and" joins hundreds to the rest
    // inside a group: 1 | 234 gives "one thousand, two hundred and thirty-four".
    QTest::newRow("thousand") << "1234"
                              << "one thousand, two hundred and thirty-four";
    // A last group below one hundred is joined by "and" instead of a comma: 1 | 005 gives "one
    // thousand and five".
    QTest::newRow("thousand and") << "1005"
                                  << "one thousand and five";
    QTest::newRow("million and") << "1000001"
                                 << "one million and one";
    QTest::newRow("million thousand") << "2500000"
                                      << "two million, five hundred thousand";
    QTest::newRow("negative") << "-1234"
                              << "minus one thousand, two hundred and thirty-four";
    QTest::newRow("quadrillion") << "10000000000000000"
                                 << "ten quadrillion";
    QTest::newRow("mixed high groups") << "1000000000000000000000000000000000000"
                                       << "one undecillion";
    QTest::newRow("vigintillion") << with_zeros("999", 63)
                                  << "nine hundred and ninety-nine vigintillion";
    // Vigintillion, 10^63, is the largest scale word used, so larger numbers count in multiples of
    // it: 10^66 is 1000 x 10^63. The next row is 10^63 x 10^63, which repeats the word.
    QTest::newRow("past the named scales") << with_zeros("1", 66) << "one thousand vigintillion";
    QTest::newRow("vigintillion of vigintillions")
        << with_zeros("1", 126) << "one vigintillion vigintillion";
    // The digits are 2, 66 zeros and 5, that is 20,000 x 10^63 + 5. The small rest must not get
    // lost behind the long run of zeros.
    QTest::newRow("past the scales with a rest")
        << with_zeros("2", 66, "5") << "twenty thousand vigintillion and five";
}

void TestAmountWords::converter()
{
    QFETCH(QString, decimal);
    QFETCH(QString, words);
    QCOMPARE(number_to_words(decimal.toStdString()), words);
}

// The whole string has to be an optional minus followed by at least one digit; one stray
// character, even a thousands comma, yields no words at all. QString() compares equal to an empty
// string, so null and empty both pass.
void TestAmountWords::converter_rejects_non_numbers()
{
    QCOMPARE(words_of(""), QString());
    QCOMPARE(words_of("-"), QString());
    QCOMPARE(words_of("12a"), QString());
    QCOMPARE(words_of("1,000"), QString());
}

void TestAmountWords::converter_covers_every_double()
{
    // The largest double's whole part has 309 digits; every group must be named.
    const QString words = number_to_words(
        "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589"
        "558632766878171540458953514382464234321326889464182768467546703537516986049910576551282"
        "076245490090389328944075868508455133942304583236903222948165808559332123348274797826204"
        "144723168738177180919299881250404026184124858368");
    // 309 digits: the leading 57 are named up to septendecillion, then four vigintillion levels.
    QVERIFY(words.startsWith(QStringLiteral("one hundred and seventy-nine septendecillion, "
                                            "seven hundred and sixty-nine sexdecillion")));
    QVERIFY(words.endsWith(QStringLiteral("eight hundred and fifty-eight thousand, "
                                          "three hundred and sixty-eight")));
    // After the 57 leading digits, 252 remain, which is 4 x 63. The word stands once for each of
    // these steps and is not repeated for the groups inside them.
    QCOMPARE(words.count(QStringLiteral("vigintillion")), 4);
    // Two blanks in a row would betray a group written without its number or its scale name.
    QVERIFY(!words.contains(QStringLiteral("  ")));
}

// "thousand" itself contains "and", so these texts also show that only the separate word is
// dropped. The hyphen stays, and the letter after it becomes a capital.
void TestAmountWords::cleaning()
{
    QCOMPARE(clean_number_words(QStringLiteral("one thousand, two hundred and thirty-four")),
        QStringLiteral("One Thousand Two Hundred Thirty-Four"));
    QCOMPARE(clean_number_words(QStringLiteral("minus one million and one")),
        QStringLiteral("Minus One Million One"));
    QCOMPARE(clean_number_words(QStringLiteral("one thousand vigintillion")),
        QStringLiteral("One Thousand Vigintillion"));
}

// The fraction is rounded to two decimals and left out when it comes to zero: 0.004 gives "Zero
// Naira Only", while 0.01 gives "Zero Naira, One Kobo Only".
void TestAmountWords::amount_words_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("words");

    const QString naira = kDefaultCurrencyName;
    QTest::newRow("0") << 0.0 << naira << "Zero Naira Only";
    QTest::newRow("0.004") << 0.004 << naira << "Zero Naira Only";
    QTest::newRow("0.01") << 0.01 << naira << "Zero Naira, One Kobo Only";
    QTest::newRow("0.05") << 0.05 << naira << "Zero Naira, Five Kobo Only";
    QTest::newRow("1") << 1.0 << naira << "One Naira Only";
    QTest::newRow("101") << 101.0 << naira << "One Hundred One Naira Only";
    QTest::newRow("1234.5") << 1234.5 << naira
                            << "One Thousand Two Hundred Thirty-Four Naira, Fifty Kobo Only";
    QTest::newRow("1000001") << 1000001.0 << naira << "One Million One Naira Only";
    QTest::newRow("2500000") << 2500000.0 << naira
                             << "Two Million Five Hundred Thousand Naira Only";
    QTest::newRow("-1234.5") << -1234.5 << naira
                             << "Minus One Thousand Two Hundred Thirty-Four Naira, Fifty Kobo Only";
    // The minus belongs to the whole part, so it is not spoken when that part is zero; compare
    // -1234.5 above.
    QTest::newRow("-0.5") << -0.5 << naira << "Zero Naira, Fifty Kobo Only";
    QTest::newRow("-0.004") << -0.004 << naira << "Zero Naira Only";
    QTest::newRow("rand") << 1234.5 << "ZAR - South African Rand"
                          << "One Thousand Two Hundred Thirty-Four Rand, Fifty Cents Only";
    // Currency and subunit names are fixed words that do not follow the number, hence "Two Dollar"
    // here and "One Cents" in the next row.
    QTest::newRow("dollar") << 2.0 << "USD - US Dollar"
                            << "Two Dollar Only";
    QTest::newRow("one cent") << 0.01 << "USD - US Dollar"
                              << "Zero Dollar, One Cents Only";
    QTest::newRow("pound") << 1.01 << "GBP - British Pound"
                           << "One Pound, One Pence Only";
    QTest::newRow("cedi") << 7.25 << "GHS - Ghana Cedi"
                          << "Seven Cedi, Twenty-Five Pesewas Only";
    QTest::newRow("shilling") << 12.99 << "KES - Kenyan Shilling"
                              << "Twelve Shilling, Ninety-Nine Cents Only";
    QTest::newRow("franc") << 40.1 << "XOF - CFA Franc"
                           << "Forty Franc, Ten Centimes Only";
    // This double lies just below 3226.075, so it rounds to 3226.07 and yields seven kobo, not
    // eight.
    QTest::newRow("worked totals")
        << 3226.0749999999998 << naira
        << "Three Thousand Two Hundred Twenty-Six Naira, Seven Kobo Only";
    // Rounding has to happen before the amount is split. Splitting first would leave 999 naira and
    // a fraction that rounds to 100 kobo.
    QTest::newRow("rounding carries into the whole part")
        << 999.995 << naira << "One Thousand Naira Only";
    QTest::newRow("1e16") << 1e16 << naira << "Ten Quadrillion Naira Only";
    // A currency that is not in the table falls back to the naira names.
    QTest::newRow("unknown currency") << 1.0 << "EUR - Euro"
                                      << "One Naira Only";
}

void TestAmountWords::amount_words()
{
    QFETCH(double, amount);
    QFETCH(QString, currency);
    QFETCH(QString, words);
    QCOMPARE(amount_to_words(amount, currency_info_for(currency)), words);
}

// Infinity and NaN yield an empty text, while the largest finite double must still be spelled out
// in full.
void TestAmountWords::non_finite_amounts_have_no_words()
{
    const CurrencyInfo &naira = currency_info_for(kDefaultCurrencyName);
    QCOMPARE(amount_to_words(std::numeric_limits<double>::infinity(), naira), QString());
    QCOMPARE(amount_to_words(-std::numeric_limits<double>::infinity(), naira), QString());
    QCOMPARE(amount_to_words(std::numeric_limits<double>::quiet_NaN(), naira), QString());
    const QString largest = amount_to_words(std::numeric_limits<double>::max(), naira);
    QVERIFY(largest.startsWith(QStringLiteral("One Hundred Seventy-Nine Septendecillion")));
    // The largest double is a whole number, so the text ends without a kobo part.
    QVERIFY(largest.endsWith(QStringLiteral("Three Hundred Sixty-Eight Naira Only")));
}

// No application object is created, since these are plain text functions that need no event loop.
QTEST_APPLESS_MAIN(TestAmountWords)
#include "test_amount_words.moc"
