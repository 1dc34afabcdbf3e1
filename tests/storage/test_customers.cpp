/*
 * Exercises the saved-customer list: reading it from a file, saving a customer into it, sorting,
 * searching, deleting, and writing it back over a file that could not be read. The list rules are
 * checked in memory: records_of() builds a list from a short text and listing() turns the result
 * back into text to compare. The file rules run in a temporary folder of their own, filled with
 * put() and checked through bytes_of() or a second reading. A function ending in _data supplies
 * the rows that Qt Test feeds, one run per row, to the function of the same name without that
 * ending.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "storage/customers.h"
#include "support_storage_files.h"

using storage_files::bytes_of;
using storage_files::expected;
using storage_files::put;

namespace {

// Fixed, so that the name of a file kept aside can be foretold: this moment becomes the
// 20250131_174502 that damaged_file_is_kept_before_replacing() expects.
const QDateTime kNow(QDate(2025, 1, 31), QTime(17, 45, 2));

// "name|phone" per record, for comparing lists at a glance.
QString listing(const CustomerList &records)
{
    // Nothing is escaped, so names and phones in the test data must hold neither a comma nor a
    // bar.
    QStringList parts;
    for (const CustomerRecord &record : records)
        parts << record.name() + QLatin1Char('|') + record.phone();
    return parts.join(QLatin1Char(','));
}

// The reverse of listing(): "Ada|1,Ada|2" gives two records. They stay in the order written, so a
// row can start from an unsorted list.
CustomerList records_of(const QString &listing_text)
{
    CustomerList records;
    // Splitting an empty text still gives one empty part, which would become a nameless record
    // instead of an empty list.
    if (listing_text.isEmpty())
        return records;
    for (const QString &part : listing_text.split(QLatin1Char(','))) {
        // value() gives an empty text for a field that is not there, where indexing would run past
        // the end, so a part without a bar is a name with no phone.
        const QStringList fields = part.split(QLatin1Char('|'));
        records.push_back(CustomerRecord::make(fields.value(0), fields.value(1)));
    }
    return records;
}

} // namespace

class TestCustomers : public QObject {
    Q_OBJECT

private slots:
    void round_trip_keeps_other_keys_byte_exact();
    void saving_matches_and_orders_data();
    void saving_matches_and_orders();
    void order_follows_character_codes();
    void entry_texts_and_search();
    void search_matches_the_lowered_text_data();
    void search_matches_the_lowered_text();
    void deleting_matches_exactly();
    void values_of_other_types_read_as_text();
    void damaged_file_is_kept_before_replacing_data();
    void damaged_file_is_kept_before_replacing();
};

void TestCustomers::round_trip_keeps_other_keys_byte_exact()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kCustomersFileName);
    QVERIFY(put(path, expected(QStringLiteral("saved_customers.json"))));
    CustomerList records = load_customers_from_file(path);
    QCOMPARE(listing(records), QStringLiteral("Ade|0801,bola|0802,Ch\u00ed \U0001F600|"));
    // Nothing was changed in between, so the bytes must match, including keys and nested values
    // that the name and phone readers do not use.
    QVERIFY(save_customers_to_file(path, records).ok());
    QCOMPARE(bytes_of(path), expected(QStringLiteral("saved_customers.json")));

    // Updating a record keeps its other keys where they were.
    save_customer_into(records, QStringLiteral("BOLA"), QStringLiteral("0802"));
    // The update sorts the list again, but "bola" still falls between "ade" and the third name, so
    // the record stays at index 1.
    const Json &bola = records[1].entry();
    QCOMPARE(bola["name"], Json("BOLA"));
    // Sorted keys would put name before phone, and so would a record rebuilt from its two fields;
    // phone in front shows that the entry was changed in place.
    QCOMPARE(bola.begin().key(), std::string("phone"));
    QCOMPARE(bola["tags"][1]["since"], Json("2021"));
}

// Together the rows pin down the matching. Names are compared without regard to case or outer
// blanks; a given phone must match as well, while an empty one accepts the first record of that
// name. Without a match a record is added, and the whole list is sorted afterwards.
void TestCustomers::saving_matches_and_orders_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("after");
    QTest::newRow("first customer") << QString() << "Ada Obi"
                                    << "111"
                                    << "Ada Obi|111";
    QTest::newRow("empty phone matches any phone, and empties it") << "Ada Obi|111"
                                                                   << "ada obi"
                                                                   << ""
                                                                   << "ada obi|";
    // 111 is not 222, so nothing matches although the names are equal, and the new record lands
    // behind the older one of the same name.
    QTest::newRow("other phone adds a second record") << "Ada Obi|111"
                                                      << "Ada Obi"
                                                      << "222"
                                                      << "Ada Obi|111,Ada Obi|222";
    QTest::newRow("same phone rewrites the capitals") << "Ada Obi|111,Ada Obi|222"
                                                      << "ADA OBI"
                                                      << "222"
                                                      << "Ada Obi|111,ADA OBI|222";
    QTest::newRow("only the first of the name is updated") << "Ada|1,Ada|2"
                                                           << "ada"
                                                           << ""
                                                           << "ada|,Ada|2";
    // The update writes the given texts over the stored ones, so the blanks disappear from the
    // record too.
    QTest::newRow("stored blanks are ignored when matching") << "  Ada  | 111 "
                                                             << "ada"
                                                             << "111"
                                                             << "ada|111";
    QTest::newRow("ordered by lower-cased name") << "bola|,chi|"
                                                 << "Ade"
                                                 << ""
                                                 << "Ade|,bola|,chi|";
    // b and B are equal once lowered, so the sort has to be stable: b|2 stood before B|1 and still
    // does after a|9 has moved to the front.
    QTest::newRow("equal names keep their order") << "b|2,a|9,B|1"
                                                  << "c"
                                                  << ""
                                                  << "a|9,b|2,B|1,c|";
    // By bare character codes Z (90) comes before a (97), which would put Zara ahead of adam.
    QTest::newRow("capitals sort with their letter, not before it") << "zed|,Zara|"
                                                                    << "adam"
                                                                    << ""
                                                                    << "adam|,Zara|,zed|";
}

void TestCustomers::saving_matches_and_orders()
{
    QFETCH(QString, before);
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, after);
    CustomerList records = records_of(before);
    save_customer_into(records, name, phone);
    QCOMPARE(listing(records), after);
}

void TestCustomers::order_follows_character_codes()
{
    // U+1F600 is above U+FF21 as a character code, although its first UTF-16 unit is not.
    CustomerList records = records_of(QStringLiteral("\U0001F600|,\uFF41|,\u00e9|,z|"));
    // The input is the expected order reversed. U+1F600 is stored as the units D83D DE00, and D83D
    // is below FF41, so a comparison unit by unit would place it before the full-width letter.
    sort_customers(records);
    QCOMPARE(listing(records), QStringLiteral("z|,\u00e9|,\uFF41|,\U0001F600|"));
}

void TestCustomers::entry_texts_and_search()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kCustomersFileName);
    QVERIFY(put(path, R"([{"name": " Ada Obi ", "phone": " 111 "}, {"name": "Bola"},
                          {"phone": "333"}, "not a record", {"name": "x", "name": "Chi"}])"));
    const std::vector<CustomerListing> customers = list_customers(path);
    QCOMPARE(customers.size(), size_t { 4 }); // the text entry is never listed
    QCOMPARE(customers[3].name, QStringLiteral("Chi")); // the last of a repeated key counts
    // The quick reading gives what the full one gives.
    const CustomerList records = load_customers_from_file(path);
    QCOMPARE(records[0].listing(), customers[0]);
    QCOMPARE(records[2].listing(), customers[2]);
    // The full list keeps the text entry at index 3, so the same customer is number 4 there and
    // number 3 in the quick listing. An index from one must not be used in the other.
    QCOMPARE(records[4].listing(), customers[3]);

    // This form trims both fields, drops the dash when there is no phone, and gives nothing at all
    // when there is no name.
    QCOMPARE(customer_entry_text(customers[0]), std::optional(QStringLiteral("Ada Obi - 111")));
    QCOMPARE(customer_entry_text(customers[1]), std::optional(QStringLiteral("Bola")));
    QCOMPARE(customer_entry_text(customers[2]), std::nullopt);
    // The search form keeps the stored blanks and always has the dash: " Ada Obi " and " 111 "
    // give two blanks on each side of it.
    QCOMPARE(customer_search_entry_text(customers[0]), QStringLiteral(" Ada Obi  -  111 "));
    QCOMPARE(customer_search_entry_text(customers[1]), QStringLiteral("Bola - "));
    QCOMPARE(customer_search_entry_text(customers[2]), QStringLiteral(" - 333"));

    QCOMPARE(search_customers(customers, QString()), (std::vector<size_t> { 0, 1, 2, 3 }));
    // The stored name has one blank in front and the typed text two, so a match needs the typed
    // text trimmed first. The answers are indexes into customers.
    QCOMPARE(search_customers(customers, QStringLiteral("  aDA ")), (std::vector<size_t> { 0 }));
    QCOMPARE(search_customers(customers, QStringLiteral("33")), (std::vector<size_t> { 2 }));
    QCOMPARE(search_customers(customers, QStringLiteral("1 ")), (std::vector<size_t> { 0 }));
    QVERIFY(search_customers(customers, QStringLiteral("xyz")).empty());

    // Refused by the quick reading, read all the same.
    QVERIFY(put(path, "\xEF\xBB\xBF[{\"name\": \"Ada\"}]"));
    QCOMPARE(list_customers(path).size(), size_t { 1 });
    QVERIFY(put(path, "{\"name\": \"Ada\"}"));
    // list_customers() returns a plain vector, so a wrong top-level type shows up simply as no
    // customers.
    QVERIFY(list_customers(path).empty());
}

void TestCustomers::search_matches_the_lowered_text_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    QTest::newRow("mixed case") << QStringLiteral("Ada OBI") << QStringLiteral("oBi") << true;
    QTest::newRow("at the start") << QStringLiteral("Ada") << QStringLiteral("a") << true;
    QTest::newRow("longer than the name")
        << QStringLiteral("Ada") << QStringLiteral("Adaeze") << false;
    // "ad" matches at index 5 and only the last letter differs, which tries the comparison right
    // up to the end of the name.
    QTest::newRow("nearly at the end")
        << QStringLiteral("Bola Ade") << QStringLiteral("adf") << false;
    QTest::newRow("empty name") << QString() << QStringLiteral("a") << false;
    QTest::newRow("accented, upper case")
        << QStringLiteral("\u00c9MILE") << QStringLiteral("\u00e9mi") << true;
    QTest::newRow("accented name, plain letters typed")
        << QStringLiteral("Z\u00d6E") << QStringLiteral("oe") << false;
    // The Kelvin sign lowers to an ASCII k.
    QTest::newRow("Kelvin sign") << QStringLiteral("\u212Aelvin") << QStringLiteral("KEL") << true;
    QTest::newRow("non-ASCII typed, ASCII name")
        << QStringLiteral("Emile") << QStringLiteral("\u00e9") << false;
}

void TestCustomers::search_matches_the_lowered_text()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(bool, found);
    // The same text stands once as a name and once as a phone, so each row tests both fields: a
    // hit gives indexes 0 and 1, a miss gives none.
    const std::vector<CustomerListing> customers { { name, QString() }, { QString(), name } };
    QCOMPARE(name.toLower().contains(typed.toLower()), found); // the rule the search follows
    const std::vector<size_t> both { 0, 1 };
    QCOMPARE(search_customers(customers, typed), found ? both : std::vector<size_t> {});
}

void TestCustomers::deleting_matches_exactly()
{
    CustomerList records = records_of(QStringLiteral("Ada| 111 ,ada|111,Bola|,Ada|111,Ada|222"));
    // Blanks around the stored phone are ignored, so "Ada| 111 " goes, but unlike in saving the
    // case of the name counts, so "ada|111" stays. Every match is removed, not just the first, and
    // the result is their number.
    QCOMPARE(remove_customers(records, QStringLiteral("Ada"), QStringLiteral("111")), 2);
    QCOMPARE(listing(records), QStringLiteral("ada|111,Bola|,Ada|222"));
    QCOMPARE(remove_customers(records, QStringLiteral("Nobody"), QString()), 0);
}

void TestCustomers::values_of_other_types_read_as_text()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kCustomersFileName);
    QVERIFY(
        put(path, R"([{"name": "Ada", "phone": 8031234567}, 42, {"name": null, "phone": true}])"));
    CustomerList records = load_customers_from_file(path);
    // The bare 42 has a place in the list as well, so that a later save can write it back.
    QCOMPARE(records.size(), size_t { 3 });
    QCOMPARE(records[0].phone(), QStringLiteral("8031234567"));
    QCOMPARE(list_customers(path).front().phone, QStringLiteral("8031234567"));
    // Null reads as an empty text, while true reads as the word.
    QCOMPARE(records[2].name(), QString());
    QCOMPARE(records[2].phone(), QStringLiteral("true"));

    // Saving the same customer turns the number into text; the odd entries are carried along.
    save_customer_into(records, QStringLiteral("Ada"), QStringLiteral("8031234567"));
    QVERIFY(save_customers_to_file(path, records).ok());
    const JsonReadResult back = read_json_file(path);
    QCOMPARE(back.value.size(), size_t { 3 });
    // The two odd entries have empty names and sort ahead of Ada, in the order they had in the
    // file, so the saved customer has moved from index 0 to 2.
    QCOMPARE(back.value[2]["phone"], Json("8031234567"));
    QCOMPARE(back.value[0], Json(42));
}

void TestCustomers::damaged_file_is_kept_before_replacing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("kept");
    QTest::newRow("not JSON") << QByteArray("[{\"name\": \"Ada\",") << true;
    QTest::newRow("wrong top-level type") << QByteArray("{\"name\": \"Ada\"}") << true;
    // E1 opens a three-byte UTF-8 sequence, and the quote after it cannot continue one.
    QTest::newRow("invalid UTF-8") << QByteArray("[{\"name\": \"Ad\xE1\"}]") << true;
    // It counts as damaged like the others, but there are no bytes worth keeping aside.
    QTest::newRow("empty file") << QByteArray() << false;
}

void TestCustomers::damaged_file_is_kept_before_replacing()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    const QString path = dir.filePath(kCustomersFileName);
    QVERIFY(put(path, content));

    CustomersRead before = read_customers(path);
    QVERIFY(before.records.empty());
    QVERIFY(before.damaged());
    // Only the records are moved out; the rest of before is still passed to
    // replace_customers_file() below.
    CustomerList records = std::move(before.records);
    save_customer_into(records, QStringLiteral("Bola"), QStringLiteral("222"));
    const CustomersSaved saved = replace_customers_file(path, before, records, kNow);
    QVERIFY2(saved.ok(), qPrintable(saved.written.error));
    QCOMPARE(listing(load_customers_from_file(path)), QStringLiteral("Bola|222"));

    QCOMPARE(!saved.kept.path.isEmpty(), kept);
    if (kept) {
        QCOMPARE(QFileInfo(saved.kept.path).fileName(),
            QStringLiteral("saved_customers.corrupt-20250131_174502.json"));
        QCOMPARE(bytes_of(saved.kept.path), content);
    }
}

QTEST_GUILESS_MAIN(TestCustomers)
#include "test_customers.moc"
