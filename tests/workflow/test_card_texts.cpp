// The live card's texts from a form value.

#include <QTest>

#include "render/template_style.h"
#include "workflow/card_texts.h"

// Every test calls card_texts_of with a form value and compares the returned texts, so no widget
// or file is involved.
class TestCardTexts : public QObject {
    Q_OBJECT

private slots:
    void empty_form_shows_stand_ins();
    void filled_form_shows_its_fields();
    void notes_data();
    void notes();
};

void TestCardTexts::empty_form_shows_stand_ins()
{
    const CardTexts card = card_texts_of({});
    QCOMPARE(card.business_name, QStringLiteral("Business Name"));
    QCOMPARE(card.tagline, QStringLiteral("Business Tagline"));
    QCOMPARE(card.document_type, QStringLiteral("INVOICE"));
    QCOMPARE(card.customer, QStringLiteral("Customer: -"));
    QCOMPARE(card.document_number, QStringLiteral("Doc No: -"));
    QCOMPARE(card.template_line, QStringLiteral("Template: Classic Blue | Currency: \u20A6"));
    QCOMPARE(card.notes, QStringLiteral("Notes preview will appear here."));
    QCOMPARE(card.accent, (Rgb { 0x15, 0x3e, 0x96 }));
}

void TestCardTexts::filled_form_shows_its_fields()
{
    // The blanks around the typed values are deliberate: each must be trimmed before it is joined
    // to its label.
    ReceiptForm form;
    form.business.business_name = QStringLiteral("  Ade ");
    form.customer.name = QStringLiteral(" mary ");
    form.header = { QStringLiteral(" Proforma Invoice "), QStringLiteral(" PRO-0003 "), {} };
    form.template_name = QStringLiteral("Premium Corporate");
    form.currency_name = QStringLiteral("USD - US Dollar");
    const CardTexts card = card_texts_of(form);
    QCOMPARE(card.business_name, QStringLiteral("Ade"));
    QCOMPARE(card.document_type, QStringLiteral("PROFORMA INVOICE"));
    QCOMPARE(card.customer, QStringLiteral("Customer: mary")); // as typed, not name-cased
    QCOMPARE(card.document_number, QStringLiteral("Doc No: PRO-0003"));
    QCOMPARE(card.template_line, QStringLiteral("Template: Premium Corporate | Currency: $"));
    QCOMPARE(card.accent, (Rgb { 0x14, 0x23, 0x4d }));
    // Only the template name changes from here on, so a different accent can come from nothing
    // else.
    form.template_name = QStringLiteral("Minimal Clean");
    QCOMPARE(card_texts_of(form).accent, (Rgb { 0x5b, 0x64, 0x72 }));
    // An unknown name is no error: it gets the same accent as the empty form above.
    form.template_name = QStringLiteral("No Such Look");
    QCOMPARE(card_texts_of(form).accent, (Rgb { 0x15, 0x3e, 0x96 }));
}

void TestCardTexts::notes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Line feed, CR LF and U+2028 all end a line. That leaves a, b, c, d and e once the blank line
    // is skipped and each is trimmed, and the first three are shown.
    QTest::newRow("three of five, blank lines skipped")
        << QStringLiteral(" a \n\n b\r\nc\u2028d\ne") << QStringLiteral("a\nb\nc");
    QTest::newRow("only blanks") << QStringLiteral(" \n \t")
                                 << QStringLiteral("Notes preview will appear here.");
    QTest::newRow("one line") << QStringLiteral("Thanks") << QStringLiteral("Thanks");
}

void TestCardTexts::notes()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    ReceiptForm form;
    form.notes = typed;
    QCOMPARE(card_texts_of(form).notes, shown);
}

// Runs without any application object, so card_texts_of must not come to need one.
QTEST_APPLESS_MAIN(TestCardTexts)
#include "test_card_texts.moc"
