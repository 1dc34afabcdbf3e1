/*
 * Checks the two functions that tidy the case of typed text, each through a table of inputs and
 * expected results. normalize_name_case treats every word alike, whereas normalize_item_case keeps
 * short words in capitals and puts words containing digits in upper case. Both reduce runs of
 * blanks to one space and drop them at the ends.
 */
#include <QTest>

#include "model/casing.h"

namespace {
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}
// A U+FEFF the user typed, which QString::fromUtf8 would drop at the start of a text.
const QChar kFeff(0xFEFF);
} // namespace

class TestCasing : public QObject {
    Q_OBJECT

private slots:
    void name_casing_data();
    void name_casing();
    void item_casing_data();
    void item_casing();
};

// A letter becomes upper case when no letter stands before it and lower case otherwise. Digits,
// apostrophes, hyphens and points therefore start a new capital, which is why "2nd" gives "2Nd"
// and "john's" gives "John'S".
void TestCasing::name_casing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("blanks") << "  ada   OKAFOR  "
                            << "Ada Okafor";
    QTest::newRow("apostrophe") << "mary o'neil"
                                << "Mary O'Neil";
    QTest::newRow("hyphen") << "jean-paul"
                            << "Jean-Paul";
    QTest::newRow("point") << "dr. EMEKA uzo"
                           << "Dr. Emeka Uzo";
    QTest::newRow("all capitals") << "MCDONALD"
                                  << "Mcdonald";
    QTest::newRow("apostrophe s") << "st. john's"
                                  << "St. John'S";
    QTest::newRow("digit") << "2nd avenue stores"
                           << "2Nd Avenue Stores";
    QTest::newRow("accents") << u8("école élan") << u8("École Élan");
    QTest::newRow("accented capitals") << u8("ÉMILE ZOLA") << u8("Émile Zola");
    // The accent is a separate character after the E but does not end the word, so the "c" behind
    // it stays lower case.
    QTest::newRow("combining accent")
        << u8("e\u0301cole E\u0301LAN") << u8("E\u0301cole E\u0301lan");
    QTest::newRow("tabs and line breaks") << "ada\t\nokafor"
                                          << "Ada Okafor";
    QTest::newRow("no-break space") << u8("ada\u00A0okafor") << "Ada Okafor";
    QTest::newRow("greek") << u8("σοφία ΠΑΠΑ") << u8("Σοφία Παπα");
    QTest::newRow("caseless script") << u8("李 wei") << u8("李 Wei");
    // A letter without case still counts as a letter, so the "w" directly behind it is not
    // capitalised; in the row above, the blank makes the difference.
    QTest::newRow("letter after caseless letter") << u8("李wei") << u8("李wei");
    // These letters take two UTF-16 units each, so the text has to be handled by code point and
    // not by QChar.
    QTest::newRow("outside the basic plane")
        << u8("\U0001D400bc x\U00010428\U00010428") << u8("\U0001D400bc X\U00010428\U00010428");
    QTest::newRow("deseret capitals") << u8("\U00010428\U00010428") << u8("\U00010400\U00010428");
    // The single character ǆ has a separate title-case form, ǅ, which differs from its full upper
    // case Ǆ.
    QTest::newRow("digraph letter") << u8("ǆemal") << u8("ǅemal");
    // A letter after a letter is lower case, also where its lower case is two characters.
    QTest::newRow("dotted capital I") << u8("KİLİÇ") << u8("Ki\u0307li\u0307ç");
    QTest::newRow("dotted capital I last") << u8("Fİ") << u8("Fi\u0307");
    QTest::newRow("dotted capital I first") << u8("İzmir") << u8("İzmir");
    // U+FEFF is neither trimmed as a blank nor taken for a letter, so it stays and the "a" behind
    // it is capitalised.
    QTest::newRow("leading U+FEFF") << kFeff + u8("ada okafor") << kFeff + u8("Ada Okafor");
    QTest::newRow("blanks only") << "   "
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCasing::name_casing()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(normalize_name_case(text), expected);
}

// Each word takes one of three ways. With a digit it goes to upper case ("50kg" to "50KG"); all in
// capitals and at most five characters long, it is kept ("USB"); otherwise its first character is
// raised and the rest lowered ("CEMENT", six characters, to "Cement").
void TestCasing::item_casing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("cement") << "2 bags of CEMENT 50kg"
                            << "2 Bags Of Cement 50KG";
    QTest::newRow("laptop") << "hp LAPTOP ram 8gb"
                            << "Hp Laptop Ram 8GB";
    QTest::newRow("short capitals") << "HP USB cable"
                                    << "HP USB Cable";
    // Unlike in names, a hyphen does not start a new capital here.
    QTest::newRow("hyphen") << "T-SHIRT xl"
                            << "T-shirt Xl";
    QTest::newRow("mixed case") << "iPhone 13 PRO max"
                                << "Iphone 13 PRO Max";
    QTest::newRow("bracket with digits") << "A4 paper (80gsm)"
                                         << "A4 Paper (80GSM)";
    // The first character is the bracket, which has no case, so the "l" after it stays lower case.
    QTest::newRow("bracket first") << "(large) box"
                                   << "(large) Box";
    QTest::newRow("blanks") << "  rice   5KG bag  "
                            << "Rice 5KG Bag";
    QTest::newRow("accented capitals") << u8("ÉCOLE") << u8("ÉCOLE");
    // The text has six characters, but the E and its accent count as one, which keeps the word
    // within the limit of five.
    QTest::newRow("decomposed accent counts once") << u8("E\u0301COLE") << u8("E\u0301COLE");
    QTest::newRow("six accented capitals") << u8("ÉCOLES") << u8("Écoles");
    QTest::newRow("long with digits") << "A1B2C3D"
                                      << "A1B2C3D";
    QTest::newRow("five characters") << "PVC-2"
                                     << "PVC-2";
    QTest::newRow("long capitals") << "LAPTOPS"
                                   << "Laptops";
    QTest::newRow("digits only") << "2"
                                 << "2";
    QTest::newRow("short capitals with digits") << "5KG A4"
                                                << "5KG A4";
    QTest::newRow("accented digit word") << u8("5é") << u8("5É");
    QTest::newRow("caseless script") << u8("大米 bag") << u8("大米 Bag");
    QTest::newRow("caseless with capitals") << u8("大A") << u8("大A");
    QTest::newRow("outside the basic plane")
        << u8("\U00010428\U00010428 x") << u8("\U00010400\U00010428 X");
    QTest::newRow("dotted capital I") << u8("KİLİMLER") << u8("Ki\u0307li\u0307mler");
    // The length is taken from the word as typed: KİLİM has five characters, although its
    // lower-case form would have seven.
    QTest::newRow("short with dotted capital I") << u8("KİLİM") << u8("KİLİM");
    QTest::newRow("leading U+FEFF") << kFeff + u8("5kg rice") << kFeff + u8("5KG Rice");
    QTest::newRow("signs only") << "- & /"
                                << "- & /";
    QTest::newRow("blanks only") << " \t "
                                 << "";
}

void TestCasing::item_casing()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(normalize_item_case(text), expected);
}

QTEST_APPLESS_MAIN(TestCasing)
#include "test_casing.moc"
