/*
 * Checks how a chat link is put together, from single characters up to a filled-in form. Text is
 * percent-encoded, a typed phone number is rewritten, a message is composed, and these are joined
 * to a base address as the link's path and its text query. The early tests take these steps one at
 * a time; the later ones read the finished link back through QUrl and compare its parts. Unusable
 * base addresses must give no link at all, and the support link carries a number but no message.
 */
#include <QtTest>

#include "share/click_to_chat.h"

// Qt Test runs the private slots in the order declared. A slot ending in _data fills a table
// first, and the slot with the same name then runs once for each row. There are no fields, so no
// test depends on what another left behind.
class TestClickToChat : public QObject {
    Q_OBJECT

private slots:
    void percent_encoding_data();
    void percent_encoding();
    void phone_rewrite_data();
    void phone_rewrite();
    void message_lines_and_defaults();
    void worked_example_link();
    void phone_never_changes_where_the_link_goes_data();
    void phone_never_changes_where_the_link_goes();
    void unusable_base_address_gives_no_link_data();
    void unusable_base_address_gives_no_link();
    void support_link_has_no_text();
    void form_handoff_link_uses_trimmed_fields();
};

void TestClickToChat::percent_encoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("kept as they are")
        << QStringLiteral("AZaz09-._~/") << QStringLiteral("AZaz09-._~/");
    QTest::newRow("blank is %20, not +") << QStringLiteral("a b") << QStringLiteral("a%20b");
    QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("a%0Ab");
    QTest::newRow("business name")
        << QStringLiteral("A/B & Sons") << QStringLiteral("A/B%20%26%20Sons");
    // Escapes are made from UTF-8 bytes, not from characters: U+20A6 is the three bytes E2 82 A6
    // and so becomes three escapes.
    QTest::newRow("naira sign, upper-case hex")
        << QStringLiteral("\u20a6") << QStringLiteral("%E2%82%A6");
    // The percent sign is itself encoded, as %25, so encoding a text twice gives a different
    // result from encoding it once.
    QTest::newRow("reserved and sub-delims") << QStringLiteral(
        "+?#=:,;@!*'()%") << QStringLiteral("%2B%3F%23%3D%3A%2C%3B%40%21%2A%27%28%29%25");
    QTest::newRow("letters beyond ASCII")
        << QStringLiteral("\u00e9\u00df") << QStringLiteral("%C3%A9%C3%9F");
    // In UTF-16 this character is a surrogate pair. The two halves must be joined before encoding
    // to give the four bytes F0 9F 93 B2.
    QTest::newRow("outside the BMP")
        << QStringLiteral("\U0001F4F2") << QStringLiteral("%F0%9F%93%B2");
    QTest::newRow("empty") << QString() << QString();
}

void TestClickToChat::percent_encoding()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(percent_encode(text), encoded);
}

void TestClickToChat::phone_rewrite_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("rewritten");
    QTest::newRow("local number") << QStringLiteral("08012345678")
                                  << QStringLiteral("2348012345678");
    QTest::newRow("plus") << QStringLiteral("+2348012345678") << QStringLiteral("2348012345678");
    QTest::newRow("international")
        << QStringLiteral("2348012345678") << QStringLiteral("2348012345678");
    // Only the leading 0 is replaced, by 234; the rest, "801 234 5678", follows with its blanks.
    QTest::newRow("blanks stay") << QStringLiteral("0801 234 5678")
                                 << QStringLiteral("234801 234 5678");
    // The first 0 becomes 234 and the second stays: 234 followed by 0234801.
    QTest::newRow("only the first zero")
        << QStringLiteral("00234801") << QStringLiteral("2340234801");
    // One rule applies, not both: once the plus is dropped, the zero behind it is not rewritten.
    QTest::newRow("plus then zero") << QStringLiteral("+0801") << QStringLiteral("0801");
    // The text starts with a bracket, so the zero in second place is not a leading one and nothing
    // changes.
    QTest::newRow("dashes and brackets stay")
        << QStringLiteral("(0)801-23") << QStringLiteral("(0)801-23");
}

void TestClickToChat::phone_rewrite()
{
    QFETCH(QString, typed);
    QFETCH(QString, rewritten);
    QCOMPARE(rewrite_phone(typed), rewritten);
}

void TestClickToChat::message_lines_and_defaults()
{
    QCOMPARE(handoff_message(QStringLiteral("Ada"), QStringLiteral("Proforma Invoice"),
                 QStringLiteral("PRO-0007"), QStringLiteral("Ade Stores")),
        QStringLiteral("Hello Ada,\n\nYour Proforma Invoice is ready.\nDocument No: PRO-0007\n\n"
                       "Thank you for your patronage.\n- Ade Stores"));
    const QStringList lines
        = handoff_message(QString(), QStringLiteral("Receipt"), QStringLiteral("REC-1"), QString())
              .split(QLatin1Char('\n'));
    // Three lines of text, the greeting, the sign-off and two blank lines make seven; empty names
    // are filled in without dropping a line.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.first(), QStringLiteral("Hello Customer,"));
    QCOMPARE(lines.last(), QStringLiteral("- Our Company"));
}

void TestClickToChat::worked_example_link()
{
    const QString message = handoff_message(QStringLiteral("Ada"), QStringLiteral("Invoice"),
        QStringLiteral("INV-0001"), QStringLiteral("Ade Stores"));
    const QString expected = QStringLiteral(
        "https://wa.me/2348012345678?text=Hello%20Ada%2C%0A%0AYour%20Invoice%20is%20ready.%0A"
        "Document%20No%3A%20INV-0001%0A%0AThank%20you%20for%20your%20patronage.%0A-%20Ade%"
        "20Stores");
    // A base with or without its closing slash must give the same link, with exactly one slash
    // before the number.
    for (const QString &base :
        { QStringLiteral("https://wa.me"), QStringLiteral("https://wa.me/") }) {
        const auto link
            = click_to_chat_link(base, rewrite_phone(QStringLiteral("08012345678")), message);
        QVERIFY(link);
        // The encoded form is compared because QUrl's readable form may show some escapes decoded.
        // It is pure ASCII, so reading it as Latin-1 loses nothing.
        QCOMPARE(QString::fromLatin1(link->toEncoded()), expected);
    }
    // Blanks typed inside the number stay part of the number.
    const auto spaced = click_to_chat_link(
        QStringLiteral("https://wa.me"), rewrite_phone(QStringLiteral("0801 234 5678")), message);
    QVERIFY(spaced);
    // path() returns decoded text, so the blanks appear here as typed.
    QCOMPARE(spaced->path(), QStringLiteral("/234801 234 5678"));
}

void TestClickToChat::phone_never_changes_where_the_link_goes_data()
{
    QTest::addColumn<QString>("phone");
    QTest::newRow("query") << QStringLiteral("123?text=spoof");
    QTest::newRow("fragment") << QStringLiteral("123#top");
    // If this followed the host without a slash, "wa.me" would be read as user info and the text
    // after the @ as the host.
    QTest::newRow("user info") << QStringLiteral("@evil.example");
    QTest::newRow("second authority") << QStringLiteral("//evil.example/x");
    QTest::newRow("dot segments") << QStringLiteral("../../evil.example");
    QTest::newRow("port") << QStringLiteral(":8080");
    // The percent signs must be encoded again, %2F as %252F, so that decoding once gives back the
    // typed text and not a slash.
    QTest::newRow("encoded slash") << QStringLiteral("%2F%2Fevil.example%3Ftext=x");
    QTest::newRow("backslashes") << QStringLiteral("\\\\evil.example\\x");
    QTest::newRow("control characters") << QStringLiteral("1\r\n2\t3");
    QTest::newRow("full address") << QStringLiteral("https://evil.example/");
}

void TestClickToChat::phone_never_changes_where_the_link_goes()
{
    QFETCH(QString, phone);
    const auto link
        = click_to_chat_link(QStringLiteral("https://wa.me"), phone, QStringLiteral("hi"));
    QVERIFY(link);
    // Read the link back from its text, as the browser will.
    const QUrl reread = QUrl::fromEncoded(link->toEncoded(), QUrl::StrictMode);
    QVERIFY(reread.isValid());
    QCOMPARE(reread.scheme(), QStringLiteral("https"));
    QCOMPARE(reread.host(), QStringLiteral("wa.me"));
    // QUrl reports -1 when the address names no port.
    QCOMPARE(reread.port(), -1);
    QVERIFY(reread.userInfo().isEmpty());
    QVERIFY(!reread.hasFragment());
    QCOMPARE(reread.query(QUrl::FullyEncoded), QStringLiteral("text=hi"));
    // Decoding must return the phone text character for character, so dropping or normalising part
    // of it, such as the dot segments, also fails.
    QCOMPARE(reread.path(QUrl::FullyDecoded), QLatin1Char('/') + phone);
}

void TestClickToChat::unusable_base_address_gives_no_link_data()
{
    QTest::addColumn<QString>("base");
    QTest::newRow("empty") << QString();
    // Without a scheme, QUrl reads this as a relative path with no host.
    QTest::newRow("no scheme") << QStringLiteral("wa.me");
    QTest::newRow("not a web address") << QStringLiteral("file:///tmp");
    QTest::newRow("with a query") << QStringLiteral("https://wa.me/?a=1");
    QTest::newRow("with a fragment") << QStringLiteral("https://wa.me#x");
}

void TestClickToChat::unusable_base_address_gives_no_link()
{
    QFETCH(QString, base);
    QVERIFY(!click_to_chat_link(base, QStringLiteral("2348012345678"), QStringLiteral("hi")));
}

void TestClickToChat::support_link_has_no_text()
{
    const QString number = support_contact_number();
    QVERIFY(!number.isEmpty());
    const auto link = support_chat_link();
    QVERIFY(link);
    // Even an empty query would fail here, since hasQuery() is true as soon as a question mark is
    // present.
    QVERIFY(!link->hasQuery());
    QVERIFY(link->path().endsWith(QLatin1Char('/') + number));
    QVERIFY(!link->path().contains(QLatin1String("//")));
    QCOMPARE(link->host(), QUrl(click_to_chat_base_address()).host());
}

void TestClickToChat::form_handoff_link_uses_trimmed_fields()
{
    ReceiptForm form;
    // The blanks must go before the number is rewritten, or the 0 would not be in first place and
    // would not become 234.
    form.customer = { QStringLiteral("  Mary "), QStringLiteral(" 08031234567 ") };
    form.header = { QStringLiteral(" Receipt "), QStringLiteral(" REC-0007 "), {} };
    form.business.business_name = QStringLiteral("\tAde Stores ");
    const std::optional<QUrl> link = document_handoff_link(form);
    QVERIFY(link.has_value());
    QVERIFY(link->path().endsWith(QStringLiteral("/2348031234567")));
    // Cutting off the leading "text=" leaves the decoded message alone.
    const QString text = link->query(QUrl::FullyDecoded).mid(QStringLiteral("text=").size());
    QCOMPARE(text,
        QStringLiteral("Hello Mary,\n\nYour Receipt is ready.\nDocument No: REC-0007\n\n"
                       "Thank you for your patronage.\n- Ade Stores"));
}

QTEST_GUILESS_MAIN(TestClickToChat)
#include "test_click_to_chat.moc"
