/*
 * Checks a JSON scan against the full JSON library on hand-picked and randomly damaged bytes. Two
 * ways into the scan are compared: one that returns a scan to walk through, and one that only
 * reports validity, form and the kind of the root. Both must agree with each other and then with
 * the library. A last test walks one document through its nodes, where list elements are indexes
 * that have to be turned into nodes by the scan that gave them.
 */
#include <QtTest>

#include <QRandomGenerator>

#include "storage/json_file.h"
#include "storage/json_scan.h"

namespace {

// Gives literals the line breaks the files have on this platform; without it the rows meant to be
// in the files' own form would not be so on Windows.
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

} // namespace

// The slot ending in _data fills the rows for its namesake, which runs once per row; the other two
// slots run once.
class TestJsonScan : public QObject {
    Q_OBJECT

private slots:
    void agrees_with_the_json_library_data();
    void agrees_with_the_json_library();
    void agrees_on_mutated_files();
    void reads_values_and_members();
};

void TestJsonScan::agrees_with_the_json_library_data()
{
    // Only the input is listed, since the library supplies the expected verdict when the test
    // runs.
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray history = platform_breaks(
        "[\n    {\n        \"a\": \"\\u20a6 x\",\n        \"b\": [\n            1,\n"
        "            true,\n            null\n        ],\n        \"c\": {}\n    }\n]");
    QTest::newRow("files' own form") << history;
    QTest::newRow("empty list") << QByteArray("[]");
    QTest::newRow("compact") << QByteArray("[{\"a\":\"b\"}]");
    QTest::newRow("two-space indent") << QByteArray("[\n  {\n    \"a\": \"b\"\n  }\n]");
    QTest::newRow("final line break") << history + json_line_break().toByteArray();
    QTest::newRow("blank before colon") << QByteArray("{\"a\" : 1}");
    // Valid and laid out like the writer's output, yet the value keeps a single "a", so writing it
    // back gives other bytes.
    QTest::newRow("repeated key") << platform_breaks("{\n    \"a\": 1,\n    \"a\": 2\n}");
    QTest::newRow("raw non-ASCII") << QByteArray("\"\xE2\x82\xA6\"");
    QTest::newRow("upper-case escape") << QByteArray("\"\\u20A6\"");
    QTest::newRow("escaped slash") << QByteArray("\"a\\/b\"");
    QTest::newRow("escaped letter") << QByteArray("\"\\u0041\"");
    QTest::newRow("long escape of a short one") << QByteArray("\"\\u000a\"");
    QTest::newRow("escaped control") << QByteArray("\"\\u0001\"");
    QTest::newRow("raw DEL") << QByteArray("\"\x7F\"");
    QTest::newRow("surrogate pair") << QByteArray("\"\\ud83d\\ude00\"");
    QTest::newRow("lone high surrogate") << QByteArray("\"\\ud83d x\"");
    // The second half of a surrogate pair with no first half before it names no character.
    QTest::newRow("lone low surrogate") << QByteArray("\"\\ude00\"");
    QTest::newRow("fraction") << QByteArray("1.50");
    QTest::newRow("exponent") << QByteArray("1E2");
    // Beyond the range of a double, which ends near 1.8e308.
    QTest::newRow("huge exponent") << QByteArray("1e400");
    QTest::newRow("tiny exponent") << QByteArray("1e-400");
    QTest::newRow("negative zero") << QByteArray("-0");
    QTest::newRow("long integer") << QByteArray("123456789012345678901234567890");
    QTest::newRow("leading zero") << QByteArray("012");
    QTest::newRow("bare minus") << QByteArray("-");
    QTest::newRow("control character in text") << QByteArray("\"a\tb\"");
    // Four kinds of bad UTF-8 start here: a slash in two bytes instead of one, the surrogate
    // U+D800, the code point U+110000, and a three-byte character cut after two.
    QTest::newRow("overlong UTF-8") << QByteArray("\"\xC0\xAF\"");
    QTest::newRow("encoded surrogate") << QByteArray("\"\xED\xA0\x80\"");
    QTest::newRow("past U+10FFFF") << QByteArray("\"\xF4\x90\x80\x80\"");
    QTest::newRow("cut UTF-8") << QByteArray("\"\xE2\x82\"");
    // The row on which the two sides must differ: the library skips the mark and reads the list,
    // the scan refuses it.
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[]");
    QTest::newRow("trailing comma") << QByteArray("[1,]");
    QTest::newRow("missing comma") << QByteArray("[1 2]");
    QTest::newRow("unclosed") << QByteArray("[[]");
    QTest::newRow("two values") << QByteArray("[] []");
    QTest::newRow("bad literal") << QByteArray("[tru]");
    QTest::newRow("empty") << QByteArray();
    // Exactly at the depth limit; the next row goes one level over it.
    QTest::newRow("deep nesting") << QByteArray(kMaxJsonDepth, '[')
            + QByteArray(kMaxJsonDepth, ']');
    QTest::newRow("nesting too deep")
        << QByteArray(kMaxJsonDepth + 1, '[') + QByteArray(kMaxJsonDepth + 1, ']');
    // Twice the limit in brackets, all inside one text, so the real depth is one. The escaped
    // quote checks that the text is not ended too early.
    QTest::newRow("brackets inside text do not count")
        << "[\"" + QByteArray(2 * kMaxJsonDepth, '[') + "\\\"\"]";
}

// Whatever the scan accepts the library reads as well, and "in the files' own form" means
// exactly that writing the value back gives the same bytes.
void TestJsonScan::agrees_with_the_json_library()
{
    QFETCH(QByteArray, bytes);
    const std::optional<Json> library = library_reading(bytes);
    const std::optional<JsonScan> scan = JsonScan::parse(bytes);
    const JsonScan::Check check = JsonScan::check(bytes);
    // Compared before the early return below, so the two entry points must agree on refused input
    // as well.
    QCOMPARE(check.valid, scan.has_value());
    // The comparison works in both directions, so a row that starts with a byte order mark must
    // otherwise be good JSON. With broken JSON after the mark the library would refuse too, and
    // the test would fail.
    if (!scan) {
        // Only a byte order mark, which the library skips, is refused by the scan alone.
        QCOMPARE(library.has_value(), bytes.startsWith("\xEF\xBB\xBF"));
        return;
    }
    // Must come before the lines below, which dereference the library's value.
    QVERIFY(library.has_value());
    QCOMPARE(check.canonical, scan->canonical());
    QCOMPARE(scan->canonical(), json_file_bytes(*library) == bytes);
    QCOMPARE(static_cast<int>(check.root), static_cast<int>(scan->root().kind));
}

// Random damage to a file in the files' own form: the scan and the library never disagree.
void TestJsonScan::agrees_on_mutated_files()
{
    // Mixes escapes, a number, a literal and nested lists, so that random edits reach different
    // parts of the grammar.
    const QByteArray original = platform_breaks(
        "[\n    {\n        \"name\": \"Ch\\u00ed \\ud83d\\ude00\",\n        \"phone\": \"0802\",\n"
        "        \"n\": 12,\n        \"tags\": [\n            \"vip\",\n            false\n"
        "        ]\n    }\n]");
    const char replacements[] = { ' ', '\n', '"', '\\', ',', ':', '[', ']', '{', '}', 'u', '0', 'e',
        '-', '.', '\x7f', '\xC3', '\xA9', '\t', 'A' };
    // A fixed seed repeats the same 4000 cases in every run, which makes a failure reproducible.
    QRandomGenerator random(20250131);
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes = original;
        const int changes = 1 + random.bounded(3);
        for (int c = 0; c < changes; ++c) {
            // Ranges from 0 to size - 1. At most three bytes are removed in a round, so the text
            // never runs empty and the bound stays positive.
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
        const std::optional<Json> library = library_reading(bytes);
        const std::optional<JsonScan> scan = JsonScan::parse(bytes);
        // No exception for a byte order mark is needed here: neither the original nor the
        // replacements contain the byte EF, so none can arise.
        QVERIFY2(scan.has_value() == library.has_value(), bytes.constData());
        if (scan)
            QVERIFY2(scan->canonical() == (json_file_bytes(*library) == bytes), bytes.constData());
    }
}

void TestJsonScan::reads_values_and_members()
{
    const QByteArray bytes(
        "{\"a\": \"first\", \"t\\u0061b\": \"x\\ty\\u00e9\\ud83d\\ude00\\\"\\\\\\/\", "
        "\"n\": 1.50, \"z\": null, \"l\": [1, {\"k\": []}], \"a\": \"last\"}");
    const std::optional<JsonScan> scan = JsonScan::parse(bytes);
    QVERIFY(scan);
    const JsonScan::Node &root = scan->root();
    QCOMPARE(root.kind, JsonScan::Kind::object);
    // Both members named "a" are counted: a, tab, n, z, l and a again make six, although lookup by
    // name returns the last "a" only.
    QCOMPARE(root.count, 6u);
    QCOMPARE(scan->value_text(*scan->member(root, "a")), QStringLiteral("last"));
    QCOMPARE(
        scan->value_text(*scan->member(root, "tab")), QStringLiteral("x\ty\u00e9\U0001F600\"\\/"));
    QCOMPARE(scan->value_text(*scan->member(root, "n")), QStringLiteral("1.5"));
    QCOMPARE(scan->value_text(*scan->member(root, "z")), QString());
    QCOMPARE(scan->value_text(*scan->member(root, "l")), QStringLiteral("[1,{\"k\":[]}]"));
    // A missing member gives no node at all, unlike the null member "z", which has a node with
    // empty text.
    QVERIFY(!scan->member(root, "missing"));

    const JsonScan::Node &list = *scan->member(root, "l");
    // Elements come as indexes, not nodes, so each goes through node() of the same scan.
    const std::vector<std::uint32_t> elements = scan->elements(list);
    QCOMPARE(elements.size(), size_t { 2 });
    QCOMPARE(scan->node(elements[1]).kind, JsonScan::Kind::object);
    // The raw text keeps the blank after the colon as typed, whereas value_text above spells the
    // same object without it.
    QCOMPARE(scan->text(scan->node(elements[1])), QByteArrayView("{\"k\": []}"));
    QCOMPARE(JsonScan::kind_text(JsonScan::Kind::object), QStringLiteral("an object"));
}

QTEST_GUILESS_MAIN(TestJsonScan)
#include "test_json_scan.moc"
