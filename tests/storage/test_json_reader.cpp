/*
 * Compares a JSON reader with the full JSON library, byte string by byte string, and checks a
 * listing of records built on the same reader. Hand-picked inputs and randomly damaged ones go
 * through one helper that returns an empty string on agreement and otherwise says what differs.
 * The listing is run forwards and backwards, and its visits are copied out so that indexes, names
 * and raw text can be held against the library's reading. Expected answers for the first part come
 * from the library at run time, so those rows carry bytes alone.
 */
#include <QtTest>

#include <QRandomGenerator>

#include "storage/json_file.h"
#include "storage/json_files_form.h"
#include "storage/json_reader.h"

namespace {

// Test literals are written with a bare line feed and get the two-byte break on Windows. Pass only
// text without carriage returns, as an existing "\r\n" would become "\r\r\n".
QByteArray platform_breaks(QByteArray bytes)
{
#if defined(Q_OS_WIN)
    bytes.replace("\n", "\r\n");
#endif
    return bytes;
}

// What the full reading through the JSON library says: nothing when it refuses the bytes.
std::optional<Json> library_reading(const QByteArray &bytes)
{
    JsonReadResult read = parse_json_bytes(bytes);
    return read.ok() ? std::optional(std::move(read.value)) : std::nullopt;
}

// Empty when the reader and the library agree about the bytes; otherwise what differs. Whatever
// the reader accepts the library reads as the same value, and "in the files' own form" means
// exactly that writing the value back gives the same bytes.
QString disagreement(const QByteArray &bytes)
{
    const std::optional<Json> library = library_reading(bytes);
    // Elements are views into what the reader parsed, so the reader is declared first and lives
    // until the last comparison is done.
    JsonReader reader;
    const std::optional<JsonElement> root = reader.read(bytes);
    // Refusals are settled before any value is compared, since the later steps dereference both
    // results. The exemption looks at the root alone: a 30-digit integer by itself passes, while a
    // refused list holding one would be reported, because the library's root is then an array.
    if (!root) {
        // Only integers beyond 64 bits, which the library reads as fractions, are refused by the
        // reader alone.
        if (library && !library->is_number_float())
            return QStringLiteral("refused what the library reads");
        return {};
    }
    if (!library)
        return QStringLiteral("accepted what the library refuses");
    if (json_from_element(*root) != *library)
        return QStringLiteral("read another value");
    if (json_element_text(*root) != json_value_text(*library))
        return QStringLiteral("spelt the value otherwise");
    if (json_element_kind_text(*root) != json_kind_text(*library))
        return QStringLiteral("named the kind otherwise");
    // Both sides are yes-or-no answers, so a wrong yes fails as surely as a wrong no.
    if (in_files_form(bytes, *root) != (json_file_bytes(*library) == bytes))
        return QStringLiteral("misjudged the files' own form");
    return {};
}

// Each record holds a nested list with a number and a text, so commas and brackets also occur
// inside records, not just between them.
QByteArray listed(const QStringList &names)
{
    Json list = Json::array();
    for (const QString &name : names)
        list.push_back(
            Json { { "name", name.toStdString() }, { "tags", Json::array({ 1, "x" }) } });
    return json_file_bytes(list);
}

// Holds copies, not views, so a visit can still be compared after the callback has returned and
// the reader has moved on.
struct Visit {
    std::size_t index;
    QString name;
    QByteArray text;
};

// Every record for_each_listed_record visits, or nothing when it says the bytes are not such a
// list.
std::optional<std::vector<Visit>> visits(const QByteArray &bytes, bool backwards)
{
    JsonReader reader;
    std::vector<Visit> seen;
    const bool listed_ok = for_each_listed_record(
        bytes, reader, backwards, [&](std::size_t index, JsonElement record, QByteArrayView text) {
            const std::optional<JsonElement> name = last_member(as_object(record), "name");
            // A record without a name still gets an entry, with an empty name, so the number of
            // visits stays the number of records visited.
            seen.push_back(
                { index, name ? json_element_text(*name) : QString(), text.toByteArray() });
            return true;
        });
    // Records seen before a refusal are dropped with it, so a damaged list never yields a partial
    // result.
    return listed_ok ? std::optional(seen) : std::nullopt;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data is no test itself: it fills the
// table for the slot of the same name, which then runs once per row.
class TestJsonReader : public QObject {
    Q_OBJECT

private slots:
    void agrees_with_the_json_library_data();
    void agrees_with_the_json_library();
    void agrees_on_mutated_files();
    void reads_values_and_members();
    void lists_records_in_the_files_form_data();
    void lists_records_in_the_files_form();
    void lists_long_histories_in_batches();
};

void TestJsonReader::agrees_with_the_json_library_data()
{
    // There is no column for the expected verdict. A new row needs only bytes, valid or not,
    // because the library decides what is right.
    QTest::addColumn<QByteArray>("bytes");
    // Laid out as the writer does it: four blanks a level, lower-case escapes for non-ASCII text
    // and no break at the end. The rows below mostly change one such detail.
    const QByteArray history = platform_breaks(
        "[\n    {\n        \"a\": \"\\u20a6 x\",\n        \"b\": [\n            1,\n"
        "            true,\n            null\n        ],\n        \"c\": {}\n    }\n]");
    QTest::newRow("files' own form") << history;
    QTest::newRow("empty list") << QByteArray("[]");
    QTest::newRow("compact") << QByteArray("[{\"a\":\"b\"}]");
    QTest::newRow("two-space indent") << QByteArray("[\n  {\n    \"a\": \"b\"\n  }\n]");
    QTest::newRow("final line break") << history + json_line_break().toByteArray();
    QTest::newRow("blank before colon") << QByteArray("{\"a\" : 1}");
    // The value can hold the key only once, so writing it back cannot give these bytes, although
    // the layout is the writer's.
    QTest::newRow("repeated key") << platform_breaks("{\n    \"a\": 1,\n    \"a\": 2\n}");
    QTest::newRow("raw non-ASCII") << QByteArray("\"\xE2\x82\xA6\"");
    QTest::newRow("upper-case escape") << QByteArray("\"\\u20A6\"");
    QTest::newRow("escaped slash") << QByteArray("\"a\\/b\"");
    QTest::newRow("escaped letter") << QByteArray("\"\\u0041\"");
    QTest::newRow("long escape of a short one") << QByteArray("\"\\u000a\"");
    QTest::newRow("escaped control") << QByteArray("\"\\u0001\"");
    // JSON demands escapes only for control characters below 0x20, so 0x7F may stand raw.
    QTest::newRow("raw DEL") << QByteArray("\"\x7F\"");
    QTest::newRow("surrogate pair") << QByteArray("\"\\ud83d\\ude00\"");
    QTest::newRow("lone high surrogate") << QByteArray("\"\\ud83d x\"");
    QTest::newRow("lone low surrogate") << QByteArray("\"\\ude00\"");
    QTest::newRow("fraction") << QByteArray("1.50");
    QTest::newRow("exponent") << QByteArray("1E2");
    // A double ends near 1.8e308, so this overflows; the next row lies below the smallest double,
    // about 4.9e-324.
    QTest::newRow("huge exponent") << QByteArray("1e400");
    QTest::newRow("tiny exponent") << QByteArray("1e-400");
    QTest::newRow("negative zero") << QByteArray("-0");
    QTest::newRow("long integer") << QByteArray("123456789012345678901234567890");
    QTest::newRow("leading zero") << QByteArray("012");
    QTest::newRow("bare minus") << QByteArray("-");
    QTest::newRow("control character in text") << QByteArray("\"a\tb\"");
    // C0 AF spends two bytes on the slash, 0x2F, which fits in one; UTF-8 forbids such longer
    // forms.
    QTest::newRow("overlong UTF-8") << QByteArray("\"\xC0\xAF\"");
    // These bytes would decode to U+D800, half of a surrogate pair, and those of the next row to
    // U+110000, one past the last code point.
    QTest::newRow("encoded surrogate") << QByteArray("\"\xED\xA0\x80\"");
    QTest::newRow("past U+10FFFF") << QByteArray("\"\xF4\x90\x80\x80\"");
    QTest::newRow("cut UTF-8") << QByteArray("\"\xE2\x82\"");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[]");
    QTest::newRow("byte order mark before text") << QByteArray("\xEF\xBB\xBF\"a\"");
    QTest::newRow("U+FEFF inside text is kept") << QByteArray("[\"\xEF\xBB\xBFx\"]");
    QTest::newRow("escaped U+FEFF") << QByteArray("\"\\ufeff\"");
    QTest::newRow("two byte order marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[]");
    // This is 2^64 - 1 and the next row -2^63, the two ends of what 64 bits hold. The row after
    // that is one lower and falls under the exemption for integers the library reads as fractions.
    QTest::newRow("largest unsigned integer") << QByteArray("18446744073709551615");
    QTest::newRow("smallest integer") << QByteArray("-9223372036854775808");
    QTest::newRow("integer below 64 bits") << QByteArray("-9223372036854775809");
    QTest::newRow("repeated key, nested")
        << platform_breaks("{\n    \"a\": {\n        \"b\": 1,\n        \"b\": 1\n    }\n}");
    // Keys count as repeated only within one object. Remembering them from one sibling to the next
    // would wrongly deny this list the files' own form.
    QTest::newRow("same key in two objects")
        << platform_breaks("[\n    {\n        \"a\": 1\n    },\n    {\n        \"a\": 1\n    }\n]");
    QTest::newRow("trailing comma") << QByteArray("[1,]");
    QTest::newRow("missing comma") << QByteArray("[1 2]");
    QTest::newRow("unclosed") << QByteArray("[[]");
    QTest::newRow("two values") << QByteArray("[] []");
    QTest::newRow("bad literal") << QByteArray("[tru]");
    QTest::newRow("empty") << QByteArray();
    // This row and the next pin the limit from both sides: exactly kMaxJsonDepth levels, then one
    // more.
    QTest::newRow("deep nesting") << QByteArray(kMaxJsonDepth, '[')
            + QByteArray(kMaxJsonDepth, ']');
    QTest::newRow("nesting too deep")
        << QByteArray(kMaxJsonDepth + 1, '[') + QByteArray(kMaxJsonDepth + 1, ']');
    // The real depth is one. The escaped quote after the brackets must not end the text, or the
    // quote that follows would open a new one.
    QTest::newRow("brackets inside text do not count")
        << "[\"" + QByteArray(2 * kMaxJsonDepth, '[') + "\\\"\"]";
}

void TestJsonReader::agrees_with_the_json_library()
{
    QFETCH(QByteArray, bytes);
    const QString differs = disagreement(bytes);
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

// Random damage to a file in the files' own form: the reader and the library never disagree.
void TestJsonReader::agrees_on_mutated_files()
{
    // Holds escapes, a surrogate pair, a number, a literal and nesting, so random edits can hit
    // each. Three edits can make the 12 at most five digits long, so integers beyond 64 bits do
    // not arise here.
    const QByteArray original = platform_breaks(
        "[\n    {\n        \"name\": \"Ch\\u00ed \\ud83d\\ude00\",\n        \"phone\": \"0802\",\n"
        "        \"n\": 12,\n        \"tags\": [\n            \"vip\",\n            false\n"
        "        ]\n    }\n]");
    // Mostly characters with a meaning in JSON. The bytes C3 and A9 form one letter together, but
    // each alone is broken UTF-8.
    const char replacements[] = { ' ', '\n', '"', '\\', ',', ':', '[', ']', '{', '}', 'u', '0', 'e',
        '-', '.', '\x7f', '\xC3', '\xA9', '\t', 'A' };
    // The fixed seed makes every run try the same 4000 damaged files, so a failure can be
    // repeated.
    QRandomGenerator random(20250131);
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes = original;
        const int changes = 1 + random.bounded(3);
        for (int c = 0; c < changes; ++c) {
            // The upper bound is excluded, so the position always names an existing byte; an
            // insertion goes before it and never after the last one.
            const auto at = random.bounded(static_cast<int>(bytes.size()));
            switch (random.bounded(3)) {
            case 0:
                bytes[at] = replacements[random.bounded(int(sizeof replacements))];
                break;
            case 1:
                bytes.remove(at, 1);
                break;
            default:
                bytes.insert(at, replacements[random.bounded(int(sizeof replacements))]);
            }
        }
        const QString differs = disagreement(bytes);
        // Latin-1 gives every byte a character of its own, so broken UTF-8 is not swallowed when
        // the message is built.
        QVERIFY2(differs.isEmpty(),
            qPrintable(differs + QStringLiteral(": ") + QString::fromLatin1(bytes)));
    }
}

void TestJsonReader::reads_values_and_members()
{
    const QByteArray bytes(
        "{\"a\": \"first\", \"t\\u0061b\": \"x\\ty\\u00e9\\ud83d\\ude00\\\"\\\\\\/\", "
        "\"n\": 1.50, \"z\": null, \"l\": [1, {\"k\": []}], \"a\": \"last\"}");
    JsonReader reader;
    const std::optional<JsonElement> root = reader.read(bytes);
    QVERIFY(root);
    QCOMPARE(json_element_kind_text(*root), QStringLiteral("an object"));
    const simdjson::dom::object object = as_object(*root);
    // A marker for a missing member keeps it apart from a null one, whose text is empty.
    const auto text_of = [&](std::string_view key) {
        const std::optional<JsonElement> value = last_member(object, key);
        return value ? json_element_text(*value) : QStringLiteral("(none)");
    };
    QCOMPARE(text_of("a"), QStringLiteral("last"));
    // The key is spelt with an escape in the bytes, so finding it as "tab" shows that lookup goes
    // by the decoded key.
    QCOMPARE(text_of("tab"), QStringLiteral("x\ty\u00e9\U0001F600\"\\/"));
    QCOMPARE(text_of("n"), QStringLiteral("1.5"));
    QCOMPARE(text_of("z"), QString());
    QCOMPARE(text_of("l"), QStringLiteral("[1,{\"k\":[]}]"));
    QCOMPARE(text_of("missing"), QStringLiteral("(none)"));
    // Appending must keep what the string already holds: "before ", then 1.5, nothing, and last.
    std::string utf8("before ");
    append_json_element_text(utf8, *last_member(object, "n"));
    append_json_element_text(utf8, *last_member(object, "z")); // null adds nothing
    append_json_element_text(utf8, *last_member(object, "a"));
    QCOMPARE(QByteArray::fromStdString(utf8), QByteArray("before 1.5last"));
}

void TestJsonReader::lists_records_in_the_files_form_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("listed");
    const QByteArray three
        = listed({ QStringLiteral("Ada"), QStringLiteral("Bode"), QStringLiteral("Chi\u00ed") });
    QTest::newRow("files' own form") << three << true;
    QTest::newRow("one record") << listed({ QStringLiteral("Ada") }) << true;
    // A refusal does not mean broken JSON: this row, the compact one and several below are valid,
    // yet the listing declines them.
    QTest::newRow("empty list") << QByteArray("[]") << false;
    QTest::newRow("compact") << QByteArray("[{\"name\":\"Ada\"}]") << false;
    QTest::newRow("final line break") << three + json_line_break().toByteArray() << false;
    QByteArray spaced = three;
    spaced.replace("},", "} ,");
    QTest::newRow("blank before a comma") << spaced << false;
    QTest::newRow("not objects") << platform_breaks("[\n    1,\n    2\n]") << false;
    QTest::newRow("an empty object") << platform_breaks("[\n    {}\n]") << false;
    QByteArray cut = three;
    // Takes away the closing bracket, the line break and, where the break is one byte, the last
    // record's brace.
    cut.chop(3);
    QTest::newRow("cut short") << cut << false;
    QByteArray damaged = three;
    // JSON has no such escape. The outline of the list stays intact and only the middle record is
    // bad, so the listing must look inside records too.
    damaged.replace("\"Bode\"", "\"Bo\\qde\"");
    QTest::newRow("damaged record") << damaged << false;
}

// The records, their order and their own bytes; anything not laid out as the writer lays out a
// list is refused rather than read wrongly.
void TestJsonReader::lists_records_in_the_files_form()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, listed);
    const std::optional<std::vector<Visit>> forwards = visits(bytes, false);
    QCOMPARE(forwards.has_value(), listed);
    if (!listed)
        return;
    // Dereferenced unchecked: rows marked as listed come straight from the writer, so the library
    // reads them.
    const Json library = *library_reading(bytes);
    QCOMPARE(forwards->size(), library.size());
    const std::optional<std::vector<Visit>> backwards = visits(bytes, true);
    QVERIFY(backwards);
    for (std::size_t i = 0; i < library.size(); ++i) {
        const Visit &visit = (*forwards)[i];
        QCOMPARE(visit.index, i);
        QCOMPARE(visit.name, json_member_text(library[i], "name"));
        // Each record's text is its own part of the file, as the writer writes it one level in.
        QByteArray expected = json_file_bytes(library[i]);
        // Written alone, a member is indented by four blanks; inside the list it has eight. Adding
        // four after every break gives that, while the first line gets none, so a record's text
        // must start at its brace.
        const QByteArray line_break = json_line_break().toByteArray();
        expected.replace(line_break, QByteArray(line_break + QByteArray(4, ' ')));
        QCOMPARE(visit.text, expected);
        // Indexes count from the start of the file in both directions. With three records, index 0
        // must come last, at position 2.
        QCOMPARE((*backwards)[library.size() - 1 - i].index, i);
    }
}

void TestJsonReader::lists_long_histories_in_batches()
{
    QStringList names;
    // Each name has at least 50 characters, so the names alone take 300,000 bytes, well over the
    // 196,608 asked for below.
    for (int i = 0; i < 6000; ++i)
        names << QStringLiteral("Customer %1 with a long enough name to fill batches").arg(i);
    const QByteArray bytes = listed(names);
    QVERIFY(bytes.size() > 3 * (1 << 16)); // several batches
    const std::optional<std::vector<Visit>> backwards = visits(bytes, true);
    QVERIFY(backwards);
    QCOMPARE(backwards->size(), std::size_t(names.size()));
    // The first visit must be record 5999. A record lost or repeated where two batches meet would
    // shift every later index and name.
    for (std::size_t i = 0; i < backwards->size(); ++i) {
        const std::size_t index = backwards->size() - 1 - i;
        QCOMPARE((*backwards)[i].index, index);
        QCOMPARE((*backwards)[i].name, names[qsizetype(index)]);
    }
}

// Supplies main with a core application and no GUI. The include after it brings in the meta-object
// code that a Q_OBJECT class declared in a .cpp file needs.
QTEST_GUILESS_MAIN(TestJsonReader)
#include "test_json_reader.moc"
