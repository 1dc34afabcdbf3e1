// The window over damaged data files: each file of the data folder holds, in turn, nothing, text
// that is not JSON, JSON cut short, invalid UTF-8, the wrong kind of document, values of the wrong
// type, 100,000 levels of nesting and 50 MB. The window starts, every command that reads the file
// ends with the message the user is promised (or quietly where none is), and what the file held
// is still on disk afterwards: unchanged, or kept beside a new file with a message saying where.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "../storage/support_deadline.h"
#include "../storage/support_special_files.h"
#include "app/receipt_app.h"
#include "storage/counter_file.h"
#include "storage/json_file.h"
#include "support_fixture.h"

namespace {

// The data file that a test row damages. Rows carry it as an int, a type that QTest can already
// store in a column.
enum class DataFile { settings, profile, customers, history, counter };
constexpr qsizetype kDeep = 100'000;
constexpr qsizetype kBig = 50 * 1024 * 1024;

// The brackets balance, as in "[[[]]]" for a depth of 3, so the text is well-formed JSON and depth
// is the one unusual thing about it.
QByteArray nested(qsizetype depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// One valid document of the file's kind, whose text holds "Ada" (for the invalid UTF-8 rows).
QByteArray valid_content(DataFile file)
{
    switch (file) {
    case DataFile::settings:
        return "{\"theme\": \"dark\", \"note\": \"Ada\"}";
    case DataFile::profile:
        return "{\"business_name\": \"Ada Stores\", \"tagline\": \"Best\"}";
    case DataFile::customers:
        return "[{\"name\": \"Ada\", \"phone\": \"0801\"}]";
    case DataFile::history:
        return "[{\"invoice_number\": \"INV-1\", \"customer_name\": \"Ada\"}]";
    case DataFile::counter:
        return "12";
    }
    return {};
}

// Customers and history are lists, so they get an object; the other files get an array, which is
// neither an object nor a number.
QByteArray wrong_top_level(DataFile file)
{
    return file == DataFile::customers || file == DataFile::history
        ? QByteArrayLiteral("{\"name\": \"Ada\", \"invoice_number\": \"INV-1\"}")
        : QByteArrayLiteral("[\"Ada\"]");
}

// Apart from the counter's, each text has the right outer shape and wrong values inside. The
// customers row has three entries, one of them a bare string, so that the test can tell whether
// saving another customer drops entries that make no sense.
QByteArray wrong_values(DataFile file)
{
    switch (file) {
    case DataFile::settings:
        return "{\"output_folder\": 5, \"data_folder\": [1], \"theme\": true}";
    case DataFile::profile:
        return "{\"business_name\": \"Ada Stores\", \"tagline\": 5}";
    case DataFile::customers:
        return "[{\"name\": 5, \"phone\": [\"0801\"]}, \"loose\", {\"name\": null}]";
    case DataFile::history:
        return "[{\"invoice_number\": 1, \"customer_name\": [\"Ada\"], \"subtotal\": null}]";
    case DataFile::counter:
        return "[5]";
    }
    return {};
}

// 50 MB that is still a usable document of the file's kind.
QByteArray big_content(DataFile file)
{
    // One JSON string of 50 MB, quotes included, that makes a small document big without breaking
    // its syntax.
    const QByteArray padding = '"' + QByteArray(kBig, 'x') + '"';
    switch (file) {
    case DataFile::settings:
        return "{\"theme\": \"dark\", \"padding\": " + padding + "}";
    case DataFile::profile:
        return "{\"business_name\": \"Ada Stores\", \"padding\": " + padding + "}";
    case DataFile::customers:
        return "[{\"name\": \"Ada\", \"phone\": \"0801\", \"notes\": " + padding + "}]";
    case DataFile::history: {
        // Years of documents: records as generation writes them.
        const QByteArray record = json_file_bytes(Json::object({ { "generated_at",
                                                                     "2025-01-31 17:45:02" },
            { "invoice_number", "INV-0001" }, { "document_type", "INVOICE" },
            { "template_name", "Classic Blue" }, { "currency_name", "NGN - Nigerian Naira" },
            { "currency_symbol", "\u20a6" }, { "customer_name", "Ada Obi" },
            { "invoice_date", "31/01/2025" }, { "subtotal", "1,000.00" }, { "vat_percent", "7.5" },
            { "vat_amount", "75.00" }, { "gross_total", "1,075.00" },
            { "image_path",
                "/home/ada/Documents/Ledgerine/output/2025/01-Jan/receipt_20250131_174502.png" },
            { "pdf_path",
                "/home/ada/Documents/Ledgerine/output/2025/01-Jan/"
                "receipt_20250131_174502.pdf" } }));
        // The loop ends once the list reaches kBig, at most one record and its comma beyond it.
        // The last record then goes in without a comma, which keeps the list valid JSON. Reserving
        // the room first avoids copying a growing list over and over.
        QByteArray list = "[";
        list.reserve(kBig + 2 * record.size());
        while (list.size() < kBig)
            list += record + ", ";
        return list + record + "]";
    }
    case DataFile::counter:
        // Whether so many digits still count as a number is not assumed here; the test asks
        // read_counter.
        return QByteArray(kBig, '7');
    }
    return {};
}

// Runs a command that may open a modal dialog (the history dialog), closing whatever dialog
// opens, and says whether one did.
bool run_closing_dialogs(const std::function<void()> &command)
{
    // A modal dialog holds up the command until it is closed, but its own event loop still fires
    // timers, so the timer can close it from inside the call.
    bool opened = false;
    QTimer closer;
    closer.setInterval(20);
    // The lambda captures a local by reference. That holds because the timer is a local too and is
    // destroyed on return, so no later timeout can reach it.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            opened = true;
            // Rejecting the dialog ends its event loop and lets the command return. The timer
            // keeps running, so a second dialog would be closed as well.
            dialog->reject();
        }
    });
    closer.start();
    command();
    return opened;
}

// Looks through all messages since the last clear and not just the newest, because one command can
// say several things, such as "Saved" and "Damaged File Kept", and their order does not matter
// here.
bool said(const ScriptedPrompter &prompter, const QString &title)
{
    return std::any_of(prompter.messages.begin(), prompter.messages.end(),
        [&](const ScriptedPrompter::Message &m) { return m.title == title; });
}

// QDir::System is needed for pipes and device nodes, which QDir::Files alone leaves out on Unix;
// without it a special file that was kept aside would not be found.
QStringList kept_copies(const QString &folder, const QString &stem)
{
    return QDir(folder).entryList(
        { stem + QStringLiteral(".corrupt-*") }, QDir::Files | QDir::System);
}

} // namespace

// QTest pairs each test with the slot of the same name ending in _data and runs the test once for
// each row added there, so the names have to stay in step.
class BadFileMessagesTest : public QObject {
    Q_OBJECT

private slots:
    void window_over_a_damaged_file_data();
    void window_over_a_damaged_file();
    void window_over_a_file_that_is_not_regular_data();
    void window_over_a_file_that_is_not_regular();
};

// Five files with eight kinds of content each give 40 rows, named like "profile: truncated".
void BadFileMessagesTest::window_over_a_damaged_file_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<QByteArray>("content");
    const struct {
        DataFile file;
        const char *name;
    } files[] = { { DataFile::settings, "settings" }, { DataFile::profile, "profile" },
        { DataFile::customers, "customers" }, { DataFile::history, "history" },
        { DataFile::counter, "counter" } };
    for (const auto &f : files) {
        const QByteArray valid = valid_content(f.file);
        const auto row = [&](const char *what, const QByteArray &content) {
            QTest::addRow("%s: %s", f.name, what) << static_cast<int>(f.file) << content;
        };
        row("empty", {});
        row("not JSON", "this is not JSON {");
        // Half of the counter's "12" is "1", still a number, so a truncated row is not bound to be
        // a damaged one.
        row("truncated", valid.left(valid.size() / 2));
        // "Ada" occurs in the four JSON texts and "12" in the counter's alone, so each text is hit
        // by one of the two replacements. The second literal is in two pieces because "\xff2"
        // would be read as a single, too large escape.
        row("invalid UTF-8",
            QByteArray(valid)
                .replace("Ada", "A\xff\xfe")
                .replace("12",
                    "\xff"
                    "2"));
        row("wrong top-level type", wrong_top_level(f.file));
        row("values of the wrong type", wrong_values(f.file));
        row("100,000-deep nesting", nested(kDeep));
        row("50 MB", big_content(f.file));
    }
}

// The file is written before the app is built, so that start-up already meets the damage. Then the
// commands that use this file are run, and at the end one more generation shows that the window
// still works.
void BadFileMessagesTest::window_over_a_damaged_file()
{
    QFETCH(int, file);
    QFETCH(QByteArray, content);
    const auto kind = static_cast<DataFile>(file);
    AppFixture fixture;
    const QString data = fixture.default_data_folder();
    const QString name = kind == DataFile::settings ? QStringLiteral("app_settings.json")
        : kind == DataFile::profile                 ? QStringLiteral("business_profile.json")
        : kind == DataFile::customers               ? QStringLiteral("saved_customers.json")
        : kind == DataFile::history                 ? QStringLiteral("receipt_history.json")
                                                    : QStringLiteral("inv_counter.txt");
    const QString path = QDir(data).filePath(name);
    QVERIFY(write_file_bytes(path, content));
    // Most expectations below follow from this result and not from the row's name, so content that
    // turns out to be readable is held to the outcome for good files.
    const JsonReadResult parsed = parse_json_bytes(content);

    std::unique_ptr<ReceiptApp> app = fixture.make_app();
    ScriptedPrompter &prompter = *fixture.prompter;
    QVERIFY(prompter.messages.empty()); // nothing is said while the window is built
    // Output goes under the temporary home, so the generated files are removed with the fixture.
    app->output_folder = fixture.home_path() + QStringLiteral("/receipts");
    // With a business name, a customer and an item filled in, a generation that fails does so
    // because of the data file and not because of a missing field. The table takes ownership of
    // the new item.
    app->business_name_input->setText(QStringLiteral("Adaeze Fabrics"));
    app->customer_name_input->setText(QStringLiteral("Chi Obi"));
    app->items_table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("fabric")));
    // Old messages are cleared first, so that a "Success" from an earlier run cannot satisfy a
    // later check.
    const auto generate = [&] {
        prompter.clear();
        app->generate_btn->click();
    };

    switch (kind) {
    case DataFile::settings:
        // The settings give what they can; the folders stay the defaults.
        QCOMPARE(app->data_folder, data);
        // The theme is dark only if the file parses as an object that says so. The truncated row
        // holds {"theme": "dark" without its closing brace and therefore expects light. The type
        // is tested before the lookup because value() needs an object.
        QCOMPARE(app->current_theme,
            parsed.ok() && parsed.value.is_object() && parsed.value.value("theme", Json()) == "dark"
                ? QStringLiteral("dark")
                : QStringLiteral("light"));
        QCOMPARE(file_bytes(path), content);
        break;

    case DataFile::profile: {
        prompter.clear();
        app->load_profile_btn->click();
        // The row with wrong values parses as an object, so it has to be excluded by its content:
        // a tagline of 5 makes the whole profile refused, although its business name is fine.
        const bool usable
            = parsed.ok() && parsed.value.is_object() && content != wrong_values(kind);
        if (usable) {
            QCOMPARE(prompter.last().title, QStringLiteral("Profile Loaded"));
            QCOMPARE(app->business_name_input->text(), QStringLiteral("Ada Stores"));
        } else {
            QCOMPARE(prompter.last().kind, QStringLiteral("critical"));
            QCOMPARE(prompter.last().title, QStringLiteral("Load Error"));
            QVERIFY(prompter.last().text.startsWith(QStringLiteral("Could not load profile.\n")));
            // A longer text means that a reason follows the fixed first line.
            QVERIFY(
                prompter.last().text.size() > QStringLiteral("Could not load profile.\n").size());
        }
        QCOMPARE(file_bytes(path), content);
        break;
    }

    case DataFile::customers: {
        // A list is enough to be usable. Entries of the wrong type inside it do not make the file
        // a damaged one.
        const bool usable = parsed.ok() && parsed.value.is_array();
        if (!usable)
            QCOMPARE(app->customer_selector_input->count(), 1); // "Select saved customer" only
        prompter.clear();
        app->save_customer_btn->click();
        QVERIFY(said(prompter, QStringLiteral("Saved")));
        const QStringList kept = kept_copies(data, QStringLiteral("saved_customers"));
        // An empty file is not usable either, but it holds nothing worth keeping, so neither a
        // copy nor a message is expected.
        if (usable || content.isEmpty()) {
            QVERIFY(kept.isEmpty());
            QVERIFY(!said(prompter, QStringLiteral("Damaged File Kept")));
        } else {
            QCOMPARE(kept.size(), 1);
            QCOMPARE(file_bytes(QDir(data).filePath(kept.front())), content);
            QVERIFY(said(prompter, QStringLiteral("Damaged File Kept")));
        }
        // The customer on the form, "Chi Obi", is in none of the lists and so adds an entry: the
        // valid list would grow from 1 to 2, the one with wrong values from 3 to 4.
        if (usable) // every earlier entry is still in the file
            QCOMPARE(parse_json_bytes(file_bytes(path)).value.size(), parsed.value.size() + 1);
        break;
    }

    case DataFile::history: {
        prompter.clear();
        const bool dialog = run_closing_dialogs([&] { app->history_btn->click(); });
        // One record is enough for the dialog to open, whatever its values are, so the row with
        // wrong values must open it too.
        const bool listable = parsed.ok() && parsed.value.is_array() && !parsed.value.empty();
        if (listable) {
            QVERIFY(dialog);
        } else if (parsed.ok() && parsed.value.empty()) {
            QCOMPARE(prompter.last().text, QStringLiteral("Receipt history is empty."));
        } else {
            QVERIFY(!dialog);
            QCOMPARE(prompter.last().title, QStringLiteral("History Error"));
            QVERIFY(prompter.last().text.startsWith(
                QStringLiteral("Could not open receipt history.\n")));
        }
        QCOMPARE(file_bytes(path), content); // viewing writes nothing

        // A typed number keeps the counter file out of this case. INV-0100 is in none of the
        // history contents, so no question about a duplicate comes up; the prompter would answer
        // it with No.
        app->invoice_number_input->setText(QStringLiteral("INV-0100"));
        generate();
        if (parsed.ok() && !parsed.value.is_array()) {
            // The documents are made, the history is left alone, and the user is told both.
            QCOMPARE(prompter.last().kind, QStringLiteral("critical"));
            QVERIFY(prompter.last().text.contains(app->last_generated_pdf_path));
            QCOMPARE(file_bytes(path), content);
        } else {
            QVERIFY(said(prompter, QStringLiteral("Success")));
            const QStringList kept = kept_copies(data, QStringLiteral("receipt_history"));
            // A copy is expected only for content that does not parse and is not empty. A readable
            // list gets the new record without being moved aside.
            QCOMPARE(kept.size(), !parsed.ok() && !content.isEmpty() ? 1 : 0);
            if (!kept.isEmpty())
                QCOMPARE(file_bytes(QDir(data).filePath(kept.front())), content);
        }
        break;
    }

    // No number has been typed in this case, so generating has to draw one and cannot avoid the
    // counter file.
    case DataFile::counter: {
        generate();
        const bool number = read_counter(content).has_value();
        if (number) {
            QVERIFY2(said(prompter, QStringLiteral("Success")), qPrintable(prompter.last().text));
        } else {
            QCOMPARE(prompter.last().kind, QStringLiteral("critical"));
            QCOMPARE(prompter.last().title, QStringLiteral("Document Number Error"));
            // A counter that cannot be read is left as it was and not started afresh, which could
            // give out numbers already used. The empty path below shows that no document came of
            // the attempt.
            QCOMPARE(file_bytes(path), content);
            QVERIFY(app->last_generated_pdf_path.isEmpty());
        }
        break;
    }
    }

    // The window goes on: a plain generation with a typed number still works.
    app->invoice_number_input->setText(QStringLiteral("INV-0200"));
    // The number differs from the INV-0100 used above, which the history may hold by now.
    generate();
    // A history that parses but is not a list is the exception: it is still in place and cannot
    // take the record, so this generation does not end in "Success" either.
    if (kind != DataFile::history || !parsed.ok() || parsed.value.is_array())
        QVERIFY2(said(prompter, QStringLiteral("Success")), qPrintable(prompter.last().text));
}

// The logo is tested along with the five data files. It has no DataFile value, so the file is
// named by text here.
void BadFileMessagesTest::window_over_a_file_that_is_not_regular_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    for (const QString &kind : special_file_kinds()) {
        for (const char *file :
            { "settings", "profile", "customers", "history", "counter", "logo" })
            QTest::addRow("%s: %s", file, qPrintable(kind)) << QString::fromLatin1(file) << kind;
    }
}

// A named pipe, a device or a 1.5 GB file in a data file's place (or chosen as the logo) never
// freezes or ends the window: a data file behaves as a damaged one, with its message, and a
// logo as one that cannot be read. What stood there is still there, or kept aside.
void BadFileMessagesTest::window_over_a_file_that_is_not_regular()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    ScratchDisk disk(1024);
    // Only rows of this kind are skipped when the disk is not ready; the others go on.
    if (kind == QLatin1String("link to /dev/zero") && !disk.ready())
        QSKIP("a private device node needs a tmpfs of its own, which only root can mount");
    AppFixture fixture;
    const QString data = fixture.default_data_folder();
    // The folder has to be made here, because the special file is not written through
    // write_file_bytes, which would create it.
    QVERIFY(QDir().mkpath(data));
    const QString name = file == QLatin1String("settings") ? QStringLiteral("app_settings.json")
        : file == QLatin1String("profile")                 ? QStringLiteral("business_profile.json")
        : file == QLatin1String("customers")               ? QStringLiteral("saved_customers.json")
        : file == QLatin1String("history")                 ? QStringLiteral("receipt_history.json")
        : file == QLatin1String("counter")                 ? QStringLiteral("inv_counter.txt")
                                                           : QStringLiteral("logo.png");
    // The logo is a file the user picks and not one the app keeps, so it goes into the working
    // folder.
    const QString path
        = QDir(file == QLatin1String("logo") ? fixture.work_path() : data).filePath(name);
    QVERIFY(make_special_file(kind, path, disk));

    // The guard is created before the app and, as locals are destroyed in reverse order, outlives
    // it. Building and closing the window therefore fall within the 60 seconds as well.
    HangGuard guard(std::chrono::seconds(60), "the window over a file that is not regular");
    std::unique_ptr<ReceiptApp> app = fixture.make_app();
    ScriptedPrompter &prompter = *fixture.prompter;
    QVERIFY(prompter.messages.empty());
    app->output_folder = fixture.home_path() + QStringLiteral("/receipts");
    app->business_name_input->setText(QStringLiteral("Adaeze Fabrics"));
    app->customer_name_input->setText(QStringLiteral("Chi Obi"));
    app->items_table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("fabric")));
    // The typed number keeps the counter out of the branches that test another file; the counter
    // branch clears it again.
    app->invoice_number_input->setText(QStringLiteral("INV-0100"));
    prompter.clear();

    if (file == QLatin1String("settings")) {
        QCOMPARE(app->data_folder, data);
        QCOMPARE(app->current_theme, QStringLiteral("light"));
    } else if (file == QLatin1String("profile")) {
        app->load_profile_btn->click();
        QCOMPARE(prompter.last().title, QStringLiteral("Load Error"));
        QVERIFY(prompter.last().text.startsWith(QStringLiteral("Could not load profile.\n")));
    } else if (file == QLatin1String("customers")) {
        QCOMPARE(app->customer_selector_input->count(), 1);
        app->save_customer_btn->click();
        QVERIFY(said(prompter, QStringLiteral("Saved")));
        QVERIFY(said(prompter, QStringLiteral("Damaged File Kept")));
        const QStringList kept = kept_copies(data, QStringLiteral("saved_customers"));
        QCOMPARE(kept.size(), 1);
        // The copy is compared by kind and not by content, since reading a pipe or an endless
        // device might never finish.
        QCOMPARE(special_file_kind(QDir(data).filePath(kept.front())), kind);
    } else if (file == QLatin1String("history")) {
        const bool dialog = run_closing_dialogs([&] { app->history_btn->click(); });
        QVERIFY(!dialog);
        QCOMPARE(prompter.last().title, QStringLiteral("History Error"));
        // Clears away the "History Error" from viewing, so that the check below sees what the
        // generation says.
        prompter.clear();
        app->generate_btn->click();
        QVERIFY2(said(prompter, QStringLiteral("Success")), qPrintable(prompter.last().text));
        const QStringList kept = kept_copies(data, QStringLiteral("receipt_history"));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(special_file_kind(QDir(data).filePath(kept.front())), kind);
    } else if (file == QLatin1String("counter")) {
        // With the field empty, the number must come from the counter file.
        app->invoice_number_input->clear();
        app->generate_btn->click();
        QCOMPARE(prompter.last().title, QStringLiteral("Document Number Error"));
        QVERIFY(app->last_generated_pdf_path.isEmpty());
    } else {
        // The answer is queued before the click because the file dialog takes it at once; an empty
        // queue would cancel the upload and the logo would never be read.
        prompter.file_answers.push_back(path);
        app->upload_logo_btn->click();
        // No preview means the logo was not loaded. The document is still generated after that, so
        // a bad logo does not block the user's work.
        QVERIFY(app->logo_preview->pixmap().isNull());
        app->generate_btn->click();
        QVERIFY2(said(prompter, QStringLiteral("Success")), qPrintable(prompter.last().text));
    }
    // Saving a customer or generating has moved those two files aside and written a new one at the
    // path. For the others, the special file must still be where it was put.
    if (file != QLatin1String("customers") && file != QLatin1String("history"))
        QCOMPARE(special_file_kind(path), kind);
}

// The macro supplies main with the QApplication that widgets need. The moc output is included
// after it because that code needs the full class definition above.
QTEST_MAIN(BadFileMessagesTest)
#include "test_bad_file_messages.moc"
