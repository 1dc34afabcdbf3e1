/*
 * Checks the path from typed item rows to the totals of a document. A quantity and a rate give an
 * amount text, the amount texts and a VAT rate give subtotal, VAT and gross total, and these are
 * compared as money text. The amounts travel as text between the two steps, so the totals add what
 * a row shows and not the unrounded product behind it. A last test covers how the cells of a row
 * are trimmed and when a row counts as filled.
 */
#include <QTest>

#include <array>
#include <cmath>

#include "model/amount_words.h"
#include "model/money_text.h"
#include "model/totals.h"

class TestItemTotals : public QObject {
    Q_OBJECT

private slots:
    void row_amount_data();
    void row_amount();
    void worked_example();
    void totals_data();
    void totals();
    void filled_rows();
};

void TestItemTotals::row_amount_data()
{
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("amount");

    QTest::newRow("grouped rate") << "2"
                                  << "1,500"
                                  << "3,000.00";
    // The product 0.999 is rounded to two places for display, which gives 1.00.
    QTest::newRow("shown rounded") << "3"
                                   << "0.333"
                                   << "1.00";
    QTest::newRow("blanks around") << " 2 "
                                   << " 5 "
                                   << "10.00";
    // An empty or blank quantity or rate leaves the amount empty, which is different from 0.00:
    // text that is present but unreadable, such as abc below, counts as 0 and gives 0 x 5 = 0.00.
    QTest::newRow("empty rate") << "2"
                                << ""
                                << "";
    QTest::newRow("blank rate") << "2"
                                << "   "
                                << "";
    QTest::newRow("empty quantity") << ""
                                    << "5"
                                    << "";
    QTest::newRow("unreadable quantity") << "abc"
                                         << "5"
                                         << "0.00";
    QTest::newRow("discount") << "1"
                              << "-250"
                              << "-250.00";
    // The product would be 1e400, beyond the largest double of about 1.8e308, so it becomes
    // infinity and is shown as inf.
    QTest::newRow("too large") << "1e200"
                               << "1e200"
                               << "inf";
    QTest::newRow("nan") << "nan"
                         << "3"
                         << "nan";
}

void TestItemTotals::row_amount()
{
    QFETCH(QString, qty);
    QFETCH(QString, rate);
    QFETCH(QString, amount);
    QCOMPARE(row_amount_text(qty, rate), amount);
}

void TestItemTotals::worked_example()
{
    // Only two of the eight cells are set; the other six stay null strings and add nothing.
    const std::array<QString, 8> amounts { row_amount_text(
                                               QStringLiteral("2"), QStringLiteral("1,500")),
        row_amount_text(QStringLiteral("3"), QStringLiteral("0.333")) };
    // The second row enters as the text 1.00, so the subtotal is 3000 + 1 = 3001.00; adding the
    // raw product would give 3000.999.
    const Totals t = compute_totals(amounts, QStringLiteral("7.5"));
    QCOMPARE(format_currency(t.subtotal), QStringLiteral("3,001.00"));
    QCOMPARE(format_currency(t.vat_amount), QStringLiteral("225.07"));
    QCOMPARE(format_currency(t.gross_total), QStringLiteral("3,226.07"));
    // The VAT is taken from unrounded doubles with the rate divided first; 3001 x 0.075 is a
    // double just below 225.075, so rounding the product's exact value gives 225.07.
    QCOMPARE(t.vat_amount, 3001.0 * (7.5 / 100.0));
    // The words use the same two-place rounding as the money text: the gross total lies just below
    // 3226.075, so it reads seven kobo and not eight.
    QCOMPARE(amount_to_words(t.gross_total, currency_info_for(kDefaultCurrencyName)),
        QStringLiteral("Three Thousand Two Hundred Twenty-Six Naira, Seven Kobo Only"));
}

void TestItemTotals::totals_data()
{
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("vat");
    QTest::addColumn<QString>("subtotal");
    QTest::addColumn<QString>("vat_amount");
    QTest::addColumn<QString>("gross");

    QTest::newRow("empty grid") << QStringList() << "0"
                                << "0.00"
                                << "0.00"
                                << "0.00";
    QTest::newRow("blank cells add nothing")
        << QStringList { QString(), QStringLiteral("  "), QStringLiteral("10.00") } << "0"
        << "10.00"
        << "0.00"
        << "10.00";
    QTest::newRow("amount typed by hand") << QStringList { QStringLiteral(" 1,000 ") } << "10"
                                          << "1,000.00"
                                          << "100.00"
                                          << "1,100.00";
    QTest::newRow("unreadable amount counts 0")
        << QStringList { QStringLiteral("abc"), QStringLiteral("5.00") } << "0"
        << "5.00"
        << "0.00"
        << "5.00";
    // The sign makes the whole rate unreadable, so it counts as 0 and not as 7.5.
    QTest::newRow("percent sign counts 0") << QStringList { QStringLiteral("100.00") } << "7.5%"
                                           << "100.00"
                                           << "0.00"
                                           << "100.00";
    QTest::newRow("negative VAT") << QStringList { QStringLiteral("100.00") } << "-5"
                                  << "100.00"
                                  << "-5.00"
                                  << "95.00";
    // The subtotal is 100 - 250 = -150, and -150 times a rate of 0 is negative zero in floating
    // point. The money text keeps that sign, hence -0.00 for the VAT.
    QTest::newRow("discount row") << QStringList { QStringLiteral("100.00"),
        QStringLiteral("-250.00") }
                                  << "0"
                                  << "-150.00"
                                  << "-0.00"
                                  << "-150.00";
    // Infinity times 0 is not a number, and adding it to the infinite subtotal keeps the gross
    // total at nan.
    QTest::newRow("infinite row") << QStringList { QStringLiteral("inf"), QStringLiteral("1.00") }
                                  << "0"
                                  << "inf"
                                  << "nan"
                                  << "nan";
}

void TestItemTotals::totals()
{
    QFETCH(QStringList, amounts);
    QFETCH(QString, vat);
    QFETCH(QString, subtotal);
    QFETCH(QString, vat_amount);
    QFETCH(QString, gross);
    // Cells beyond the listed amounts stay null strings. The array has room for eight, so a data
    // row may list at most eight amounts.
    std::array<QString, 8> cells;
    for (qsizetype i = 0; i < amounts.size(); ++i)
        cells[static_cast<size_t>(i)] = amounts[i];
    const Totals t = compute_totals(cells, vat);
    QCOMPARE(format_currency(t.subtotal), subtotal);
    QCOMPARE(format_currency(t.vat_amount), vat_amount);
    QCOMPARE(format_currency(t.gross_total), gross);
}

void TestItemTotals::filled_rows()
{
    const QString blank = QStringLiteral("  ");
    // Only the ends of a cell are trimmed: the two blanks inside the description stay, and a cell
    // of blanks becomes empty. The parentheses around the expected row keep the macro from
    // splitting it at its commas.
    QCOMPARE(make_item_row(QStringLiteral(" 2 "), QStringLiteral(" Rice  bag "), blank, QString()),
        (ItemRow { QStringLiteral("2"), QStringLiteral("Rice  bag"), QString(), QString() }));
    // Blanks and tabs do not fill a row, but one cell with text is enough, as the next two checks
    // show for the description and for the last cell alone.
    QVERIFY(!is_filled(make_item_row(blank, QString(), QStringLiteral("\t"), blank)));
    QVERIFY(is_filled(make_item_row(QString(), QStringLiteral("Delivery"), QString(), QString())));
    QVERIFY(is_filled(make_item_row(QString(), QString(), QString(), QStringLiteral("5.00"))));
}

QTEST_APPLESS_MAIN(TestItemTotals)
#include "test_item_totals.moc"
