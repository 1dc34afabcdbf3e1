/*
 * Takes a business profile through its conversions: parsed JSON to profile, profile back to JSON
 * and to disk, and the trimming that comes before saving. The reference file fetched with
 * expected() serves both as the input of the round trip and as the bytes its output must equal.
 * Loading is also checked as an ordered process: a wrong type ends it, and the count of fields
 * read so far is compared with the ProfileField value it stopped at.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "storage/business_profile.h"
#include "support_storage_files.h"

using storage_files::bytes_of;
using storage_files::expected;

Q_DECLARE_METATYPE(ProfileField)

class TestBusinessProfile : public QObject {
    Q_OBJECT

private slots:
    void round_trip_is_byte_exact();
    void saving_trims_typed_fields_only();
    void missing_keys_load_their_defaults();
    void wrong_type_stops_reading_data();
    void wrong_type_stops_reading();
};

void TestBusinessProfile::round_trip_is_byte_exact()
{
    const JsonReadResult read = parse_json_bytes(expected(QStringLiteral("business_profile.json")));
    QVERIFY(read.ok());
    const ProfileRead loaded = business_profile_from_json(read.value);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error));
    QCOMPARE(loaded.fields_read, kProfileFieldCount);
    QCOMPARE(loaded.profile.business_name, QStringLiteral("\u00c0d\u00f9k\u00e9 Foods & Co"));
    QCOMPARE(loaded.profile.receipt_notes,
        QStringLiteral("Thank you!\n\nGoods sold are not returnable.\tNo refunds."));
    QVERIFY(loaded.profile.show_payment_details);

    QTemporaryDir dir;
    const QString path = dir.filePath(kProfileFileName);
    QVERIFY(write_json_file(path, business_profile_json(loaded.profile)).ok());
    // Bytes are compared, not parsed values, since parsing would hide a changed key order,
    // indentation or escaping of the accented letters, line breaks and tab.
    QCOMPARE(bytes_of(path), expected(QStringLiteral("business_profile.json")));
}

void TestBusinessProfile::saving_trims_typed_fields_only()
{
    BusinessProfile typed;
    typed.business_name = QStringLiteral("  Ada Foods \t");
    typed.vat_percent = QStringLiteral(" 7.5 ");
    // Only the outer blanks go, spaces and line breaks alike; the empty line between the two lines
    // of text must stay.
    typed.receipt_notes = QStringLiteral("\n\n  Line one\n\nLine two  \n\n");
    typed.template_name = QStringLiteral(" Classic Blue ");
    // A file name may really begin or end with a space, so a trimmed path could point to another
    // file.
    typed.logo_path = QStringLiteral(" /pics/logo.png ");
    const BusinessProfile saved = prepared_for_saving(typed);
    QCOMPARE(saved.business_name, QStringLiteral("Ada Foods"));
    QCOMPARE(saved.vat_percent, QStringLiteral("7.5"));
    QCOMPARE(saved.receipt_notes, QStringLiteral("Line one\n\nLine two"));
    QCOMPARE(saved.template_name, QStringLiteral(" Classic Blue "));
    QCOMPARE(saved.logo_path, QStringLiteral(" /pics/logo.png "));

    // The nineteen keys in their order, the check box as true/false.
    const Json json = business_profile_json(saved);
    QStringList keys;
    // The walk follows the object's stored order. An object type that sorts its keys would start
    // with account_name and fail below.
    for (const auto &item : json.items())
        keys << QString::fromStdString(item.key());
    QCOMPARE(keys.join(QLatin1Char(',')),
        QStringLiteral("business_name,tagline,address,email,phone,tin,cac_number,website,"
                       "business_header_line,template_name,currency_name,document_type,"
                       "vat_percent,logo_path,account_name,account_number,bank_name,"
                       "receipt_notes,show_payment_details"));
    QVERIFY(json["show_payment_details"].is_boolean());
}

void TestBusinessProfile::missing_keys_load_their_defaults()
{
    const ProfileRead loaded
        = business_profile_from_json(Json { { "business_name", "Ada" }, { "template_name", "" } });
    QVERIFY(loaded.ok());
    // Two keys were given, yet the count is full: a field that falls back to its default counts as
    // read.
    QCOMPARE(loaded.fields_read, kProfileFieldCount);
    QCOMPARE(loaded.profile.business_name, QStringLiteral("Ada"));
    QCOMPARE(loaded.profile.template_name, QString()); // present, so used even when empty
    QCOMPARE(loaded.profile.currency_name, QStringLiteral("NGN - Nigerian Naira"));
    QCOMPARE(loaded.profile.document_type, QStringLiteral("Invoice"));
    QCOMPARE(loaded.profile.vat_percent, QStringLiteral("7.5"));
    QCOMPARE(loaded.profile.show_payment_details, false);
    QCOMPARE(loaded.profile.logo_path, QString());
}

void TestBusinessProfile::wrong_type_stops_reading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<ProfileField>("stops_at");
    QTest::addColumn<QString>("reason");
    QTest::newRow("number for text")
        << QByteArray(R"({"tagline": "t", "tin": 42})") << ProfileField::tin
        << QStringLiteral("The value of \"tin\" is a number, not text.");
    QTest::newRow("text for the check box")
        << QByteArray(R"({"receipt_notes": "n", "show_payment_details": "yes"})")
        << ProfileField::show_payment_details
        << QStringLiteral("The value of \"show_payment_details\" is a string, not true or false.");
    // Null is not the same as missing: an absent logo_path loads as empty text, a null one is an
    // error.
    QTest::newRow("null logo, read last")
        << QByteArray(R"({"logo_path": null, "bank_name": "b"})") << ProfileField::logo_path
        << QStringLiteral("The value of \"logo_path\" is null, not text.");
    QTest::newRow("not an object") << QByteArray("[]") << ProfileField::business_name
                                   << QStringLiteral("The profile is an array, not a JSON object.");
}

void TestBusinessProfile::wrong_type_stops_reading()
{
    QFETCH(QByteArray, json);
    QFETCH(ProfileField, stops_at);
    QFETCH(QString, reason);
    // Json::parse throws on malformed text, so a row may hold wrong types but must be valid JSON.
    const ProfileRead loaded = business_profile_from_json(Json::parse(json.cbegin(), json.cend()));
    QVERIFY(!loaded.ok());
    QCOMPARE(loaded.error, reason);
    // The enum values double as positions in the reading order, so moving an enumerator without
    // moving its read breaks this.
    QCOMPARE(loaded.fields_read, static_cast<int>(stops_at));
    QVERIFY(!loaded.has(stops_at));
    // The field just before the stop must count as read; business_name is left out because no
    // field comes before it.
    if (stops_at != ProfileField::business_name)
        QVERIFY(loaded.has(static_cast<ProfileField>(static_cast<int>(stops_at) - 1)));
}

QTEST_GUILESS_MAIN(TestBusinessProfile)
#include "test_business_profile.moc"
