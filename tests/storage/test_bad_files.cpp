// Every data file against contents it was never meant to hold: empty, not JSON, cut short,
// invalid UTF-8, the wrong kind of document, values of the wrong type, 100,000 levels of nesting
// and 50 MB. Reading must never crash and must say what it found; writing over such a file must
// lose nothing: a list that cannot be read is kept beside the new file, one that holds something
// else is left alone, and a counter that is not a number is never overwritten.

#include <QtTest>

#include <QDir>
#include <QTemporaryDir>

#include "storage/app_settings.h"
#include "storage/business_profile.h"
#include "storage/counter_file.h"
#include "storage/customers.h"
#include "storage/folders.h"
#include "storage/history.h"
#include "storage/json_file.h"
#include "support_deadline.h"
#include "support_special_files.h"
#include "support_storage_files.h"

using storage_files::bytes_of;
using storage_files::put;

namespace {

// A fixed time for the calls that take one, such as replacing the customers file and appending to
// the history.
const QDateTime kNow(QDate(2025, 1, 31), QTime(17, 45, 2));
// Deep enough that a reader calling itself once per level could run out of stack.
constexpr qsizetype kDeep = 100'000;
constexpr qsizetype kBig = 50 * 1024 * 1024;

// nested(3, "5") gives [[[5]]]; with nothing inside, the innermost pair is an empty list, so the
// result is still well-formed JSON.
QByteArray nested(qsizetype depth, const QByteArray &inside = {})
{
    return QByteArray(depth, '[') + inside + QByteArray(depth, ']');
}

// A text value of about kBig bytes, as one JSON string.
QByteArray big_string()
{
    return '"' + QByteArray(kBig, 'x') + '"';
}

HistoryRecord record_for(const QString &number)
{
    // Only the invoice number differs between records, and the amounts agree: 7.5 percent of
    // 1,000.00 is 75.00, which makes 1,075.00.
    HistoryRecord record;
    record.generated_at = QStringLiteral("2025-01-31 17:45:02");
    record.invoice_number = number;
    record.document_type = QStringLiteral("INVOICE");
    record.template_name = QStringLiteral("Classic Blue");
    record.currency_name = QStringLiteral("NGN - Nigerian Naira");
    record.currency_symbol = QStringLiteral("\u20A6");
    record.customer_name = QStringLiteral("Ada Obi");
    record.invoice_date = QStringLiteral("31/01/2025");
    record.subtotal = QStringLiteral("1,000.00");
    record.vat_percent = QStringLiteral("7.5");
    record.vat_amount = QStringLiteral("75.00");
    record.gross_total = QStringLiteral("1,075.00");
    record.image_path = QStringLiteral("/out/2025/01-Jan/receipt_20250131_174502.png");
    record.pdf_path = QStringLiteral("/out/2025/01-Jan/receipt_20250131_174502.pdf");
    return record;
}

// A history of about kBig bytes in the files' own form: years of documents.
QByteArray big_history(qsizetype &records)
{
    // A one-record list is written in the files' own form, then its element is cut out and
    // repeated, so the big file has the layout that appending is expected to keep.
    const QByteArray one = json_file_bytes(
        Json::array({ history_record_json(record_for(QStringLiteral("INV-0001"))) }));
    // "[" line break ... line break "]": the element with its indent is the middle part.
    const qsizetype lb = json_line_break().size();
    // Bracket and line break are dropped at both ends: with a one-byte line break and 500 bytes in
    // the list, the copy starts at 2 and takes 496.
    const QByteArray element = one.mid(1 + lb, one.size() - 2 - 2 * lb);
    // The 2 counts a comma and a one-byte line break, so with a two-byte line break the file grows
    // slightly past kBig. The count goes back to the caller, which checks the records it reads
    // against it.
    records = kBig / (element.size() + 2);
    QByteArray out;
    // The extra 8 bytes cover the brackets and their line breaks, 6 bytes when a line break takes
    // two, so appending does not reallocate.
    out.reserve(records * (element.size() + 1 + lb) + 8);
    out += '[';
    out += json_line_break();
    for (qsizetype i = 0; i < records; ++i) {
        if (i != 0) {
            out += ',';
            out += json_line_break();
        }
        out += element;
    }
    out += json_line_break();
    out += ']';
    return out;
}

// About kBig bytes of customers, each with a long note under a key of its own (kept, never shown).
QByteArray big_customers(qsizetype &records)
{
    const QByteArray note(5000, 'n');
    const QByteArray one
        = "{\"name\": \"Customer 0000000\", \"phone\": \"0800000000\", \"notes\": \"" + note
        + "\"}";
    // An entry is 5,064 bytes and its separator 2, which gives 10,349 records, well inside seven
    // digits.
    records = kBig / (one.size() + 2);
    QByteArray out;
    out.reserve(records * (one.size() + 2) + 2);
    out += '[';
    for (qsizetype i = 0; i < records; ++i) {
        if (i != 0)
            out += ", ";
        QByteArray entry = one;
        // replace() changes each run of seven zeros it meets, in the phone as well: entry 42
        // becomes Customer 0000042 with phone 0800000420. The length stays the same, so the sizes
        // reckoned above still hold.
        entry.replace("0000000", QByteArray::number(i).rightJustified(7, '0'));
        out += entry;
    }
    out += ']';
    return out;
}

// The shapes every JSON data file meets; the two that depend on the file come from the caller.
void add_common_rows(const QByteArray &valid, const QByteArray &wrong_top_level,
    const QByteArray &wrong_values, const QByteArray &deep_value)
{
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not JSON") << QByteArrayLiteral("this is not JSON {");
    QTest::newRow("truncated") << valid.left(valid.size() / 2);
    // replace() works in place, hence the temporary copy. The caller's text must contain Ada, or
    // this row and the next would hold a good file. The bytes 0xFF and 0xFE do not occur in UTF-8
    // at all.
    QTest::newRow("invalid UTF-8") << QByteArray(valid).replace("Ada", "A\xff\xfe");
    // 0xE9 is a whole letter in Latin-1, but in UTF-8 it opens a three-byte character, and here a
    // quote or a space follows instead of a continuation byte.
    QTest::newRow("Latin-1 text") << QByteArray(valid).replace("Ada", "Caf\xe9");
    QTest::newRow("wrong top-level type") << wrong_top_level;
    QTest::newRow("values of the wrong type") << wrong_values;
    // A list at the top is the wrong kind of document for settings and profile but the right kind
    // for customers and history; the next row puts the depth inside a value instead.
    QTest::newRow("100,000-deep nesting") << nested(kDeep);
    QTest::newRow("100,000-deep nesting in a value") << deep_value;
}

} // namespace

class TestBadFiles : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls a slot's _data partner first and then runs the slot once per row; the slots
    // for big files have no partner and run once.
    void settings_data();
    void settings();
    void big_settings();
    void profile_data();
    void profile();
    void big_profile();
    void customers_data();
    void customers();
    void big_customers_file();
    void history_data();
    void history();
    void big_history_file();
    void counters_data();
    void counters();
    void big_counter();
    void not_regular_files_data();
    void not_regular_files();
};

void TestBadFiles::settings_data()
{
    QTest::addColumn<QByteArray>("content");
    // These values differ from the defaults used in the test, so one that slipped through from a
    // damaged file would show.
    add_common_rows(QByteArrayLiteral("{\"output_folder\": \"/Ada\", \"theme\": \"dark\"}"),
        QByteArrayLiteral("[\"dark\"]"),
        QByteArrayLiteral("{\"output_folder\": 5, \"data_folder\": [\"x\"], "
                          "\"theme\": true}"),
        "{\"theme\": " + nested(kDeep) + "}");
}

// A settings file that cannot be used gives the defaults, in either place, and is only read.
void TestBadFiles::settings()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const AppSettings defaults { dir.filePath(QStringLiteral("output")),
        dir.filePath(QStringLiteral("data")), QStringLiteral("light") };
    const QString bootstrap = dir.filePath(kSettingsFileName);
    const QString in_data = data_files_in(defaults.data_folder).settings_file;

    // First the bad file stands in the data folder alone, then in the bootstrap place alone, so
    // neither lookup is helped by a file in the other place.
    QVERIFY(put(in_data, content));
    QCOMPARE(load_app_settings(bootstrap, defaults), defaults);
    QCOMPARE(bytes_of(in_data), content);

    QVERIFY(QFile::remove(in_data));
    QVERIFY(put(bootstrap, content));
    QCOMPARE(load_app_settings(bootstrap, defaults), defaults);
    QCOMPARE(bytes_of(bootstrap), content);
}

void TestBadFiles::big_settings()
{
    QTemporaryDir dir;
    const AppSettings defaults { dir.filePath(QStringLiteral("output")),
        dir.filePath(QStringLiteral("data")), QStringLiteral("light") };
    const QString in_data = data_files_in(defaults.data_folder).settings_file;
    // No bootstrap file is made, so the values below can only come from the data folder that the
    // defaults name. The huge value stands under a key of its own and must not keep the other two
    // from being read.
    QVERIFY(put(in_data,
        "{\"output_folder\": \"/elsewhere\", \"theme\": \"dark\", \"padding\": " + big_string()
            + "}"));
    const AppSettings loaded = load_app_settings(dir.filePath(kSettingsFileName), defaults);
    QCOMPARE(loaded.output_folder, QStringLiteral("/elsewhere"));
    QCOMPARE(loaded.theme, QStringLiteral("dark"));
}

void TestBadFiles::profile_data()
{
    QTest::addColumn<QByteArray>("content");
    // In the wrong-type row one field is good and one is a number, so a single bad value must be
    // enough to refuse the profile.
    add_common_rows(QByteArrayLiteral("{\"business_name\": \"Ada Stores\", \"tagline\": \"t\"}"),
        QByteArrayLiteral("[{\"business_name\": \"Ada Stores\"}]"),
        QByteArrayLiteral("{\"business_name\": \"Ada Stores\", \"tagline\": 5}"),
        "{\"business_name\": " + nested(kDeep) + "}");
}

// Loading stops with a reason the load message can show; the file is only read.
void TestBadFiles::profile()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(kProfileFileName);
    QVERIFY(put(path, content));

    const JsonReadResult read = read_json_file(path);
    // There are two ways to fail. Text that parses but is no usable profile, such as a list at the
    // top, must be refused by business_profile_from_json; the rest must already be refused as
    // not_json.
    if (read.ok()) {
        const ProfileRead profile = business_profile_from_json(read.value);
        QVERIFY(!profile.ok());
        QVERIFY(!profile.error.isEmpty());
        // A count below the full number shows that loading stopped part-way.
        QVERIFY(profile.fields_read < kProfileFieldCount);
    } else {
        QCOMPARE(read.status, JsonReadStatus::not_json);
        QVERIFY(!read.error.isEmpty());
    }
    QCOMPARE(bytes_of(path), content);
}

void TestBadFiles::big_profile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kProfileFileName);
    // show_payment_details stands behind the 50 MB value, so the reader has to get past that value
    // to reach it; the size check below shows that the text was not cut.
    QVERIFY(put(path,
        "{\"business_name\": \"Ada Stores\", \"receipt_notes\": " + big_string()
            + ", \"show_payment_details\": true}"));
    const JsonReadResult read = read_json_file(path);
    QVERIFY2(read.ok(), qPrintable(read.error));
    const ProfileRead profile = business_profile_from_json(read.value);
    QVERIFY2(profile.ok(), qPrintable(profile.error));
    QCOMPARE(profile.profile.business_name, QStringLiteral("Ada Stores"));
    QCOMPARE(profile.profile.receipt_notes.size(), kBig);
    QVERIFY(profile.profile.show_payment_details);
}

void TestBadFiles::customers_data()
{
    QTest::addColumn<QByteArray>("content");
    // The wrong-type row is still a list: an object with a number and a list as values, a loose
    // string, and an object with a null phone. It counts as usable, and its three entries must
    // survive a save.
    add_common_rows(QByteArrayLiteral("[{\"name\": \"Ada\", \"phone\": \"0801\"}]"),
        QByteArrayLiteral("{\"name\": \"Ada\", \"phone\": \"0801\"}"),
        QByteArrayLiteral("[{\"name\": 5, \"phone\": [\"0801\"]}, \"loose\", "
                          "{\"name\": \"Bola\", \"phone\": null}]"),
        "[{\"name\": \"Bola\", \"phone\": \"1\", \"notes\": " + nested(kDeep) + "}]");
}

// Nothing the file held is lost when a customer is saved over it: entries that can be read stay
// in the list (odd ones included), and a file that cannot be used is kept beside the new one.
void TestBadFiles::customers()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(kCustomersFileName);
    QVERIFY(put(path, content));

    const CustomersRead before = read_customers(path);
    // The same bytes are parsed apart from read_customers, so the expectation comes from the
    // content and not from the row's name: a list is usable, anything else is damaged.
    const JsonReadResult parsed = parse_json_bytes(content);
    const bool usable = parsed.ok() && parsed.value.is_array();
    QCOMPARE(before.damaged(), !usable);
    // Entries with odd values need a text for display too; the result is thrown away because
    // getting one without a crash is what counts.
    for (const CustomerRecord &record : before.records)
        (void)customer_entry_text(record);

    // The change is made on a copy, because replace_customers_file also takes the list as it was
    // read.
    CustomerList records = before.records;
    save_customer_into(records, QStringLiteral("Chi"), QStringLiteral("0803"));
    const CustomersSaved saved = replace_customers_file(path, before, records, kNow);
    QVERIFY2(saved.ok(), qPrintable(saved.written.error));

    const CustomersRead after = read_customers(path);
    QVERIFY(!after.damaged());
    if (usable) {
        // A usable list needs no copy kept beside it. No row holds a Chi, so saving adds an entry
        // and replaces none: the three of the wrong-type row become four.
        QVERIFY(saved.kept.path.isEmpty());
        // Every earlier entry is still there, exactly, beside the new one.
        QCOMPARE(after.records.size(), parsed.value.size() + 1);
        // Entries are compared as JSON values and at any position, so their order is free but a
        // changed or dropped key is not.
        for (const Json &old : parsed.value) {
            const bool found = std::any_of(after.records.begin(), after.records.end(),
                [&](const CustomerRecord &r) { return r.entry() == old; });
            QVERIFY(found);
        }
    } else {
        // Damaged content gives no records, so the new file holds Chi alone.
        QCOMPARE(after.records.size(), size_t { 1 });
        if (content.isEmpty()) {
            QVERIFY(saved.kept.path.isEmpty()); // nothing to keep
        } else {
            QVERIFY(!saved.kept.path.isEmpty());
            QCOMPARE(QFileInfo(saved.kept.path).absolutePath(), QFileInfo(path).absolutePath());
            QCOMPARE(bytes_of(saved.kept.path), content);
        }
    }
}

void TestBadFiles::big_customers_file()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kCustomersFileName);
    qsizetype count = 0;
    QVERIFY(put(path, big_customers(count)));
    const CustomersRead before = read_customers(path);
    QVERIFY(!before.damaged());
    QCOMPARE(static_cast<qsizetype>(before.records.size()), count);
    // The query is in lower case and the names are not, so the match has to ignore case; with
    // seven digits in each name, a single one fits.
    QCOMPARE(
        search_customers(before.records, QStringLiteral("customer 0000042")).size(), size_t { 1 });
    CustomerList records = before.records;
    save_customer_into(records, QStringLiteral("Ada"), QStringLiteral("0801"));
    QVERIFY(replace_customers_file(path, before, records, kNow).ok());
    QCOMPARE(static_cast<qsizetype>(read_customers(path).records.size()), count + 1);
}

void TestBadFiles::history_data()
{
    QTest::addColumn<QByteArray>("content");
    // The wrong-type row holds an object in a list, so viewing has to show it as one record
    // whatever its values are; the object at the top level is refused by viewing and appending
    // alike.
    add_common_rows(json_file_bytes(Json::array({ Json::object(
                        { { "invoice_number", "INV-1" }, { "customer_name", "Ada" } }) })),
        QByteArrayLiteral("{\"invoice_number\": \"INV-1\", \"customer_name\": \"Ada\"}"),
        QByteArrayLiteral("[{\"invoice_number\": 1, \"customer_name\": [\"Ada\"], "
                          "\"subtotal\": null, \"pdf_path\": {\"a\": true}}]"),
        "[{\"customer_name\": " + nested(kDeep) + "}]");
}

// Viewing says what went wrong; appending keeps every record it can read, leaves a file that
// holds something other than a list alone, and keeps an unreadable one beside the new history.
void TestBadFiles::history()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(kHistoryFileName);
    QVERIFY(put(path, content));
    const JsonReadResult parsed = parse_json_bytes(content);

    const HistoryText view = read_history_text(path);
    // Text that does not parse fails, a filled list of objects is shown, and an empty value counts
    // as an empty history. What is left, a list with other things in it or a single object, fails
    // as well.
    if (!parsed.ok()) {
        QCOMPARE(view.status, HistoryText::Status::failed);
        QVERIFY(!view.error.isEmpty());
    } else if (parsed.value.is_array() && !parsed.value.empty()
        && std::all_of(parsed.value.begin(), parsed.value.end(),
            [](const Json &r) { return r.is_object(); })) {
        QCOMPARE(view.status, HistoryText::Status::ok);
        // A line of 80 dashes appears once per record, so counting these lines counts the records
        // shown.
        QCOMPARE(view.text.count(QString(80, u'-')), qsizetype(parsed.value.size()));
    } else if (parsed.value.empty()) {
        QCOMPARE(view.status, HistoryText::Status::empty);
    } else {
        QCOMPARE(view.status, HistoryText::Status::failed);
        QVERIFY(!view.error.isEmpty());
    }
    QCOMPARE(bytes_of(path), content);

    const Json record = history_record_json(record_for(QStringLiteral("INV-0002")));
    const HistoryAppended appended
        = append_history_record(path, record_for(QStringLiteral("INV-0002")), kNow);
    if (parsed.ok() && !parsed.value.is_array()) {
        QVERIFY(!appended.ok());
        QVERIFY(!appended.error.isEmpty());
        QCOMPARE(bytes_of(path), content);
        return;
    }
    QVERIFY2(appended.ok(), qPrintable(appended.error));
    // A file that does not parse counts as an empty list here, so the new file then has one
    // record; otherwise the record goes behind those already there.
    Json expected = parsed.ok() ? parsed.value : Json::array();
    expected.push_back(record);
    QCOMPARE(bytes_of(path), json_file_bytes(expected));
    // A file is kept aside only when it does not parse and has bytes to lose.
    if (!parsed.ok() && !content.isEmpty()) {
        QVERIFY(!appended.kept.path.isEmpty());
        QCOMPARE(QFileInfo(appended.kept.path).absolutePath(), QFileInfo(path).absolutePath());
        QCOMPARE(bytes_of(appended.kept.path), content);
    } else {
        QVERIFY(appended.kept.path.isEmpty());
    }
}

void TestBadFiles::big_history_file()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kHistoryFileName);
    qsizetype count = 0;
    const QByteArray content = big_history(count);
    QVERIFY(put(path, content));

    const HistoryText view = read_history_text(path);
    QCOMPARE(view.status, HistoryText::Status::ok);
    // A record takes 15 lines and the text does not end in a line break, so two records would give
    // 29 breaks and 30 lines.
    QCOMPARE(view.text.count(u'\n') + 1, 15 * count);

    QVERIFY(append_history_record(path, record_for(QStringLiteral("INV-9999")), kNow).ok());
    // Only the closing line break and bracket may give way to the new record, two bytes with a
    // one-byte line break and three with a two-byte one, so that many are cut off before
    // comparing.
    const QByteArray after = bytes_of(path);
    // The old records are untouched, the new one follows them.
    QVERIFY(after.startsWith(content.chopped(json_line_break().size() + 1)));
    const JsonReadResult reread = parse_json_bytes(after);
    QVERIFY(reread.ok());
    QCOMPARE(static_cast<qsizetype>(reread.value.size()), count + 1);
    QCOMPARE(reread.value.back()["invoice_number"], Json("INV-9999"));
}

void TestBadFiles::counters_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blanks only") << QByteArrayLiteral(" \n\t");
    QTest::newRow("not a number") << QByteArrayLiteral("abc");
    QTest::newRow("cut short") << QByteArrayLiteral("12_");
    // The literal is split because \xff12 would be read as one hexadecimal escape; the bytes meant
    // are 0xFF, 1 and 2.
    QTest::newRow("invalid UTF-8") << QByteArrayLiteral("\xff"
                                                        "12");
    QTest::newRow("a fraction") << QByteArrayLiteral("5.0");
    QTest::newRow("JSON") << QByteArrayLiteral("{\"next\": 5}");
    QTest::newRow("100,000-deep nesting") << nested(kDeep, "5");
    // The one wrong character is the last, so a reader that judged by the start would take this
    // for a number.
    QTest::newRow("50 MB that is not a number") << QByteArray(kBig, '7') + 'x';
}

// A counter that does not hold a whole number draws no number and is never overwritten.
void TestBadFiles::counters()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    for (const QString &type : { QStringLiteral("Invoice"), QStringLiteral("Receipt"),
             QStringLiteral("Proforma Invoice"), QStringLiteral("Sales Receipt") }) {
        const QString path = dir.filePath(counter_file_name(document_prefix(type)));
        // The content is written anew for each type, so a round does not depend on what the one
        // before left.
        QVERIFY(put(path, content));
        const DocumentNumberResult drawn = draw_next_document_number(dir.path(), type);
        QVERIFY(!drawn.ok());
        QCOMPARE(drawn.error->kind, CounterError::Kind::NotANumber);
        // The limit on the next line holds for the 50 MB row too, so the reason cannot quote the
        // content in full.
        QVERIFY(!drawn.error->reason.isEmpty());
        QVERIFY(drawn.error->reason.size() < 200); // short enough for a message box
        QCOMPARE(bytes_of(path), content);
    }
}

// Numbers of any length are counted on in full.
void TestBadFiles::big_counter()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(counter_file_name(QStringLiteral("INV")));
    // Nines alone force a carry through all the digits. With three of them the number drawn would
    // be 999 behind four characters of prefix, and the file would go from 999 to 1000.
    QVERIFY(put(path, QByteArray(kBig, '9')));
    const DocumentNumberResult drawn
        = draw_next_document_number(dir.path(), QStringLiteral("Invoice"));
    QVERIFY(drawn.ok());
    QCOMPARE(drawn.number.size(), kBig + 4);
    QCOMPARE(bytes_of(path), '1' + QByteArray(kBig, '0'));
}

void TestBadFiles::not_regular_files_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    // Three kinds and five files give 15 rows, with names such as "profile: named pipe".
    for (const QString &kind : special_file_kinds()) {
        for (const char *file : { "settings", "profile", "customers", "history", "counter" })
            QTest::addRow("%s: %s", file, qPrintable(kind)) << QString::fromLatin1(file) << kind;
    }
}

// A pipe, a device or a huge file where a data file should be is never waited on and never read
// whole: it counts as a damaged file. Lists are kept aside before a new file takes the name;
// settings, profile and counters are only read, and stay as they are.
void TestBadFiles::not_regular_files()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    ScratchDisk disk(1024);
    QTemporaryDir dir;
    // Only the device row works inside the ScratchDisk, so the other rows run without root as
    // well.
    const bool on_disk = kind == QLatin1String("link to /dev/zero");
    if (on_disk && !disk.ready())
        QSKIP("a private device node needs a tmpfs of its own, which only root can mount");
    const QString folder = on_disk ? disk.path() : dir.path();
    const QString name = file == QLatin1String("settings") ? kSettingsFileName
        : file == QLatin1String("profile")                 ? kProfileFileName
        : file == QLatin1String("customers")               ? kCustomersFileName
        : file == QLatin1String("history")                 ? kHistoryFileName
                                           : counter_file_name(QStringLiteral("INV"));
    const QString path = QDir(folder).filePath(name);
    QVERIFY(make_special_file(kind, path, disk));

    // The calls run on another thread, inside a lambda, where a failing QVERIFY would return from
    // the lambda and not from the test, so the outcome is brought back in one flag.
    bool checked = false;
    const bool finished = finishes_within(std::chrono::seconds(20), [&] {
        if (file == QLatin1String("settings")) {
            // boot.json is not made, so the loader turns to the data folder, where the special
            // file has the settings name.
            const AppSettings defaults { QDir(folder).filePath(QStringLiteral("output")), folder,
                QStringLiteral("light") };
            checked
                = load_app_settings(QDir(folder).filePath(QStringLiteral("boot.json")), defaults)
                == defaults;
        } else if (file == QLatin1String("profile")) {
            // With the limit given, the 1.5 GB file too must be refused as unreadable and not as
            // not_json, which is for content that was read.
            const JsonReadResult read = read_json_file(path, kSmallFileLimit);
            checked = read.status == JsonReadStatus::unreadable && !read.error.isEmpty();
        } else if (file == QLatin1String("customers")) {
            const CustomersRead before = read_customers(path);
            CustomerList records = before.records;
            save_customer_into(records, QStringLiteral("Chi"), QStringLiteral("0803"));
            const CustomersSaved saved = replace_customers_file(path, before, records, kNow);
            // The kept file must still be of the same kind, so it has to be moved aside as it is;
            // copying would wait on the pipe and never end on the device. The new list holds Chi
            // alone.
            checked = before.damaged() && saved.ok() && !saved.kept.path.isEmpty()
                && special_file_kind(saved.kept.path) == kind
                && read_customers(path).records.size() == 1;
        } else if (file == QLatin1String("history")) {
            const HistoryText view = read_history_text(path);
            const HistoryAppended appended
                = append_history_record(path, record_for(QStringLiteral("INV-0002")), kNow);
            // Viewing fails on the special file but appending succeeds, and the view after that
            // works because a regular file has taken the name.
            checked = view.status == HistoryText::Status::failed && appended.ok()
                && !appended.kept.path.isEmpty() && special_file_kind(appended.kept.path) == kind
                && read_history_text(path).status == HistoryText::Status::ok;
        } else {
            const DocumentNumberResult drawn
                = draw_next_document_number(folder, QStringLiteral("Invoice"));
            // CannotRead, where the counters test expects NotANumber: here no content is judged at
            // all.
            checked = !drawn.ok() && drawn.error->kind == CounterError::Kind::CannotRead;
        }
    });
    // The deadline is tested first, because the flag is settled only once the call has finished; a
    // failure here leaves the test before the flag is read.
    QVERIFY2(finished, "the read waited on the file or read it without end");
    QVERIFY(checked);
    // The two lists have a new file under the name by now; for the other three the special file
    // must still stand there.
    if (file != QLatin1String("customers") && file != QLatin1String("history"))
        QCOMPARE(special_file_kind(path), kind);
}

QTEST_GUILESS_MAIN(TestBadFiles)
#include "test_bad_files.moc"
