/*
 * Tests how the receipt application stores and reloads its business profile, its customers and its
 * receipt history, working through the real widgets and real files. A test builds a fixture, makes
 * an application from it, fills widgets or writes a file by hand, calls the application and then
 * compares file contents, widget state and messages. The fixture's prompter collects the messages
 * in order, so a check of the last one belongs directly after the call that caused it. History
 * needs a different path, because its result appears in a modal dialog that must be read from a
 * timer callback while it is open.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "app/receipt_app.h"
#include "app/receipt_history_dialog.h"
#include "storage/json_file.h"
#include "support_fixture.h"

namespace {

// Gives the raw contents, so a test can check escapes and layout that would vanish once the JSON
// is parsed.
QByteArray bytes_of(const QString &path)
{
    return file_bytes(path);
}

// QVERIFY returns only from the function it stands in. A failed write is therefore recorded as a
// test failure, but the calling test continues with its next line.
void put(const QString &path, const QByteArray &bytes)
{
    QVERIFY(write_file_bytes(path, bytes));
}

// The result includes the placeholder at index 0, so a position in an expected list equals the
// selector index of that entry.
QStringList entries(const QComboBox *selector)
{
    QStringList texts;
    for (int i = 0; i < selector->count(); ++i)
        texts << selector->itemText(i);
    return texts;
}

// Joins each record into "name|phone" in file order, so one list comparison covers content and
// sorting together. A record lacking one of the two shows an empty half, as in "|333" or "Bola|".
QStringList stored_names(const QString &customers_file)
{
    QStringList names;
    for (const Json &record : read_json_file(customers_file).value)
        names << json_member_text(record, "name") + QLatin1Char('|')
                + json_member_text(record, "phone");
    return names;
}

// Goes through the form fields as a user would. Both fields are set each time, so an empty phone
// here clears a number left in the field by an earlier step.
void save_customer(ReceiptApp &app, const QString &name, const QString &phone)
{
    app.customer_name_input->setText(name);
    app.customer_phone_input->setText(phone);
    app.save_customer();
}

// Opens the history and reads the dialog it shows, then closes it; nothing blocks.
struct SeenDialog {
    // Tells a dialog that was read from one that never appeared; while it is false the other
    // members hold only their initial values.
    bool shown = false;
    QString title;
    QSize minimum;
    bool read_only = false;
    QString text;
};

// Showing a modal dialog holds up the caller until it closes, so the reading is done by a callback
// that runs inside the dialog's own event loop. The callback copies what the tests compare and
// then closes the dialog, which hands control back here.
SeenDialog view_history(ReceiptApp &app)
{
    SeenDialog seen;
    std::function<void()> inspect = [&] {
        auto *dialog = qobject_cast<ReceiptHistoryDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, inspect);
            return;
        }
        // Plain values are copied out while the dialog is still open, so the caller needs no
        // access to its widgets afterwards.
        seen = { true, dialog->windowTitle(), dialog->minimumSize(),
            dialog->history_box->isReadOnly(), dialog->history_box->toPlainText() };
        // Ends the modal loop; without it view_receipt_history would wait for a user.
        dialog->reject();
    };
    // Must be queued before the call below, since that call does not return while the dialog is
    // open. A zero timer fires as soon as an event loop runs.
    QTimer::singleShot(0, inspect);
    app.view_receipt_history();
    if (!seen.shown)
        QTest::qWait(30); // let the pending check run while nothing is modal
    return seen;
}

// Mixes ASCII letters with three accented ones, to show that such text is escaped in the file and
// comes back unchanged.
const QString kLatin = QStringLiteral("\u00c0d\u00f9k\u00e9");

} // namespace

// Qt Test runs the private slots as tests in the order declared here. A slot ending in _data is
// not a test itself: it supplies the rows for the slot of the same name without that ending.
class RecordsTest : public QObject {
    Q_OBJECT

private slots:
    void profile_round_trip();
    void profile_refusals_and_defaults();
    void profile_with_wrong_value_type_stops_loading();
    void customers_save_match_and_order();
    void customers_search_pick_and_delete();
    void customers_selection_warnings();
    void damaged_customers_file_is_kept_data();
    void damaged_customers_file_is_kept();
    void history_messages_and_dialog();
};

// Saves a filled form, checks the file, clears the form and loads it again, so the values compared
// at the end can only have come from the file.
void RecordsTest::profile_round_trip()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    const QString logo = QDir(fixture.home_path()).filePath(QStringLiteral("logo.png"));
    // The logo has to be a picture that really decodes, because the test later expects a preview
    // image and not just a remembered path.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(logo));

    // The blanks around the name, the TIN and the VAT rate are deliberate: saving trims them, so "
    // 7.5 " is stored as "7.5".
    app->business_name_input->setText(QStringLiteral("  ") + kLatin + QStringLiteral(" Foods "));
    app->tagline_input->setText(QStringLiteral("Fresh daily"));
    app->tin_input->setText(QStringLiteral(" TIN-1 "));
    app->template_selector_input->setCurrentText(QStringLiteral("Premium Corporate"));
    // The selectors are set by index and their text is read back, so the test does not depend on
    // the wording of the currency or document type entries.
    app->currency_selector_input->setCurrentIndex(2);
    const QString currency = app->currency_selector_input->currentText();
    app->document_type_input->setCurrentIndex(3);
    const QString document_type = app->document_type_input->currentText();
    app->vat_percent_input->setText(QStringLiteral(" 7.5 "));
    app->logo_path = logo;
    app->bank_name_input->setText(QStringLiteral("First Bank"));
    // Only the outer line breaks are trimmed on saving; the blank line between the two sentences
    // has to survive.
    app->receipt_notes_input->setPlainText(QStringLiteral("\n\nThank you!\n\nNo refunds.\n\n"));
    app->show_payment_details_checkbox->setChecked(true);

    app->save_business_profile();
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Profile Saved"));
    QCOMPARE(fixture.prompter->last().text,
        QStringLiteral("Business profile saved successfully to:\n") + app->profile_file);
    const Json saved = read_json_file(app->profile_file).value;
    // Pins the number of members in the profile, so adding or dropping a stored field must be
    // matched here.
    QCOMPARE(saved.size(), size_t { 19 });
    QVERIFY(
        saved["business_name"] == Json(QString(kLatin + QStringLiteral(" Foods")).toStdString()));
    QVERIFY(saved["receipt_notes"] == Json("Thank you!\n\nNo refunds."));
    // Comparing Json values checks the type too: the rate is stored as text, not as a number,
    // while the checkbox below is stored as a boolean.
    QVERIFY(saved["vat_percent"] == Json("7.5"));
    QVERIFY(saved["logo_path"] == Json(logo.toStdString()));
    QVERIFY(saved["show_payment_details"] == Json(true));
    QVERIFY(bytes_of(app->profile_file).contains("\\u00c0d\\u00f9k\\u00e9 Foods"));

    app->clear_form();
    // Set after clearing, to prove that loading a profile leaves the customer part of the form
    // alone.
    app->customer_name_input->setText(QStringLiteral("Keep Me"));
    app->load_business_profile();
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Profile Loaded"));
    QCOMPARE(
        fixture.prompter->last().text, QStringLiteral("Business profile loaded successfully."));
    QCOMPARE(app->business_name_input->text(), kLatin + QStringLiteral(" Foods"));
    QCOMPARE(app->tin_input->text(), QStringLiteral("TIN-1"));
    QCOMPARE(app->template_selector_input->currentText(), QStringLiteral("Premium Corporate"));
    QCOMPARE(app->currency_selector_input->currentText(), currency);
    QCOMPARE(app->document_type_input->currentText(), document_type);
    QCOMPARE(app->vat_percent_input->text(), QStringLiteral("7.5"));
    QCOMPARE(app->receipt_notes_input->toPlainText(), QStringLiteral("Thank you!\n\nNo refunds."));
    QVERIFY(app->show_payment_details_checkbox->isChecked());
    QCOMPARE(app->logo_path, logo);
    // Shows that loading also decoded the picture and put it in the preview.
    QVERIFY(!app->logo_preview->pixmap().isNull());
    QCOMPARE(app->customer_name_input->text(), QStringLiteral("Keep Me"));

    // The picture moved away: the logo is cleared, and the load still succeeds.
    QVERIFY(QFile::remove(logo));
    app->load_business_profile();
    QVERIFY(app->logo_path.isEmpty());
    QCOMPARE(app->logo_preview->text(), QStringLiteral("No Logo Uploaded"));
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Profile Loaded"));
}

// Covers a load without a file, a refused save, and a load from a file with most members absent.
void RecordsTest::profile_refusals_and_defaults()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    app->load_business_profile();
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("No Profile Found"));
    QCOMPARE(fixture.prompter->last().text, QStringLiteral("No saved business profile found yet."));

    // Recognisable old content, so the check after the refused save proves that the file was not
    // touched.
    put(app->profile_file, "{\"business_name\": \"Old\"}");
    // Blanks alone count as a missing name, because the text is trimmed before it is tested.
    app->business_name_input->setText(QStringLiteral("   "));
    app->save_business_profile();
    QCOMPARE(fixture.prompter->last().kind, QStringLiteral("warning"));
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Missing Field"));
    QCOMPARE(fixture.prompter->last().text,
        QStringLiteral("Please enter business name before saving profile."));
    QCOMPARE(bytes_of(app->profile_file), QByteArray("{\"business_name\": \"Old\"}"));

    // Missing keys take their defaults; a currency the selector does not offer changes nothing.
    app->currency_selector_input->setCurrentIndex(1);
    const QString currency = app->currency_selector_input->currentText();
    // Starts away from the default, so the change to "Classic Blue" shows that an absent template
    // member resets the selector. The currency differs: its member is present but unknown, and the
    // earlier choice stays.
    app->template_selector_input->setCurrentText(QStringLiteral("Minimal Clean"));
    put(app->profile_file, "{\"business_name\": \"Ada\", \"currency_name\": \"XYZ - Nothing\"}");
    app->load_business_profile();
    QCOMPARE(app->vat_percent_input->text(), QStringLiteral("7.5"));
    QCOMPARE(app->currency_selector_input->currentText(), currency);
    QCOMPARE(app->template_selector_input->currentText(), QStringLiteral("Classic Blue"));
    QCOMPARE(app->document_type_input->currentText(), QStringLiteral("Invoice"));
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Profile Loaded"));
}

// Loading fills the widgets one after another while it reads, so a bad member leaves a partly
// filled form: the name before "tin" has arrived and the website after it has not.
void RecordsTest::profile_with_wrong_value_type_stops_loading()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    put(app->profile_file, R"({"business_name": "Ada", "tin": 5, "website": "w.ng"})");
    app->load_business_profile();
    QCOMPARE(fixture.prompter->last().kind, QStringLiteral("critical"));
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Load Error"));
    QCOMPARE(fixture.prompter->last().text,
        QStringLiteral("Could not load profile.\nThe value of \"tin\" is a number, not text."));
    QCOMPARE(app->business_name_input->text(), QStringLiteral("Ada")); // filled before the fault
    QCOMPARE(app->website_input->text(), QString()); // not reached

    // This time the text cannot be parsed at all. The reason comes from the parser, so only the
    // fixed first line of the message is compared.
    put(app->profile_file, "{not json");
    app->load_business_profile();
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Load Error"));
    QVERIFY(fixture.prompter->last().text.startsWith(QStringLiteral("Could not load profile.\n")));
    // The fixed line is 24 characters long with its line break, so more than 25 means that a
    // reason follows it.
    QVERIFY(fixture.prompter->last().text.size() > 25);
}

// Pins when a save replaces a record and when it adds one, how the list is sorted, and how entries
// are labelled.
void RecordsTest::customers_save_match_and_order()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    QCOMPARE(entries(app->customer_selector_input),
        QStringList { QStringLiteral("Select saved customer") });

    save_customer(*app, QStringLiteral(" Ada Obi "), QStringLiteral("111"));
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Saved"));
    QCOMPARE(fixture.prompter->last().text, QStringLiteral("Ada Obi saved successfully."));
    // Without a phone the name alone decides, in any case of letters. The record with 111 is
    // replaced, and both its spelling and its number give way to the new values.
    save_customer(*app, QStringLiteral("ada obi"), QString());
    QCOMPARE(stored_names(app->customers_file), QStringList { QStringLiteral("ada obi|") });

    // With a phone given, the record without one is no match, so a second "ada obi" is added
    // beside it.
    save_customer(*app, QStringLiteral("ada obi"), QStringLiteral("222"));
    save_customer(*app, QStringLiteral("bola"), QString());
    save_customer(*app, QStringLiteral("Ade"), QStringLiteral("9"));
    save_customer(*app, QStringLiteral("chi"), QString());
    // Sorting ignores case: "Ade" stands between "ada obi" and "bola" although it was saved after
    // "bola", whereas a plain character order would put the capital first.
    QCOMPARE(stored_names(app->customers_file),
        (QStringList { QStringLiteral("ada obi|"), QStringLiteral("ada obi|222"),
            QStringLiteral("Ade|9"), QStringLiteral("bola|"), QStringLiteral("chi|") }));
    // An entry without a phone shows the name alone, with no dash after it.
    QCOMPARE(entries(app->customer_selector_input),
        (QStringList { QStringLiteral("Select saved customer"), QStringLiteral("ada obi"),
            QStringLiteral("ada obi - 222"), QStringLiteral("Ade - 9"), QStringLiteral("bola"),
            QStringLiteral("chi") }));
    // Reading the file and writing it again must give the same bytes, which ties the application
    // to the layout of json_file_bytes.
    QCOMPARE(
        bytes_of(app->customers_file), json_file_bytes(read_json_file(app->customers_file).value));

    app->customer_name_input->setText(QStringLiteral("  "));
    app->save_customer();
    QCOMPARE(fixture.prompter->last().kind, QStringLiteral("warning"));
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Missing Name"));
    QCOMPARE(fixture.prompter->last().text, QStringLiteral("Please enter customer name."));
}

void RecordsTest::customers_search_pick_and_delete()
{
    AppFixture fixture;
    const QString customers
        = QDir(fixture.default_data_folder()).filePath(QStringLiteral("saved_customers.json"));
    // Written before the application is made, since the selector is filled at start. The first and
    // third records are equal once trimmed, the second has no name and the fourth has no phone.
    put(customers, R"([{"name": "Ada", "phone": "111"}, {"phone": "333"},
                       {"name": " Ada ", "phone": "111 ", "note": "twin"}, {"name": "Bola"}])");
    auto app = fixture.make_app();
    // The full list trims its labels and leaves out the record without a name.
    QCOMPARE(entries(app->customer_selector_input),
        (QStringList { QStringLiteral("Select saved customer"), QStringLiteral("Ada - 111"),
            QStringLiteral("Ada - 111"), QStringLiteral("Bola") }));

    // Typing lists matches in the searching form and leaves the form fields alone.
    app->customer_name_input->setText(QStringLiteral("typed"));
    // Key clicks change the text one character at a time, so the search runs for "3", "33" and
    // "333". It looks at phones too and finds the nameless record.
    QTest::keyClicks(app->customer_search_input, QStringLiteral("333"));
    QCOMPARE(entries(app->customer_selector_input),
        (QStringList { QStringLiteral("Select saved customer"), QStringLiteral(" - 333") }));
    QCOMPARE(app->customer_name_input->text(), QStringLiteral("typed"));
    app->customer_search_input->setText(QString());
    // Emptying the search keeps the searching form: labels are untrimmed, the nameless record is
    // listed and a missing phone leaves a trailing dash. " Ada " and "111 " therefore give " Ada
    // - 111 ".
    QCOMPARE(entries(app->customer_selector_input),
        (QStringList { QStringLiteral("Select saved customer"), QStringLiteral("Ada - 111"),
            QStringLiteral(" - 333"), QStringLiteral(" Ada  - 111 "), QStringLiteral("Bola - ") }));

    // Choosing an entry fills the fields as stored; the first entry changes nothing.
    app->customer_selector_input->setCurrentIndex(3);
    QCOMPARE(app->customer_name_input->text(), QStringLiteral(" Ada "));
    QCOMPARE(app->customer_phone_input->text(), QStringLiteral("111 "));
    app->customer_selector_input->setCurrentIndex(0);
    QCOMPARE(app->customer_name_input->text(), QStringLiteral(" Ada "));

    // Deleting removes every record of that trimmed name and phone and keeps the order.
    app->customer_search_input->setText(QStringLiteral("ada"));
    // The search leaves the placeholder and the two Ada records, so index 2 is the untrimmed twin.
    // Deleting it must take the first record along.
    app->customer_selector_input->setCurrentIndex(2);
    app->delete_selected_customer();
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Deleted"));
    QCOMPARE(fixture.prompter->last().text, QStringLiteral("Ada deleted successfully."));
    QCOMPARE(
        stored_names(customers), (QStringList { QStringLiteral("|333"), QStringLiteral("Bola|") }));
    QVERIFY(app->customer_search_input->text().isEmpty());
    QCOMPARE(app->customer_selector_input->currentIndex(), 0);
    QVERIFY(app->customer_name_input->text().isEmpty());
    QVERIFY(app->customer_phone_input->text().isEmpty());
    // The list is back in its full form, so the nameless record is hidden again although it is
    // still in the file.
    QCOMPARE(entries(app->customer_selector_input),
        (QStringList { QStringLiteral("Select saved customer"), QStringLiteral("Bola") }));

    // Saving also empties the search and returns to the first entry.
    app->customer_search_input->setText(QStringLiteral("bo"));
    app->customer_selector_input->setCurrentIndex(1);
    save_customer(*app, QStringLiteral("Chi"), QString());
    QVERIFY(app->customer_search_input->text().isEmpty());
    QCOMPARE(app->customer_selector_input->currentIndex(), 0);
}

// Deletion is refused in two distinct ways: for the placeholder and for an entry with no record
// behind it.
void RecordsTest::customers_selection_warnings()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    app->delete_selected_customer();
    QCOMPARE(fixture.prompter->last().kind, QStringLiteral("warning"));
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("No Selection"));
    QCOMPARE(
        fixture.prompter->last().text, QStringLiteral("Please select a saved customer to delete."));

    // An item added straight to the selector carries no item data, which gives a selected index
    // above 0 that leads to no customer.
    app->customer_selector_input->addItem(QStringLiteral("entry without a record"));
    app->customer_selector_input->setCurrentIndex(1);
    app->delete_selected_customer();
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Invalid Selection"));
    QCOMPARE(fixture.prompter->last().text, QStringLiteral("Could not read selected customer."));
    // A refused deletion must not create the customers file as a side effect.
    QVERIFY(!QFileInfo::exists(app->customers_file));
}

// Each row is a file that cannot be read as a customer list: one breaks off early, one is valid
// JSON of the wrong kind, and one has the lead byte 0xE1 followed by a quote where UTF-8 needs a
// continuation byte. The empty file is listed because it has its own outcome.
void RecordsTest::damaged_customers_file_is_kept_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("[{\"name\": \"Ada\", \"phone\": \"1\"");
    QTest::newRow("wrong top-level type") << QByteArray("{\"name\": \"Ada\", \"phone\": \"1\"}");
    QTest::newRow("invalid UTF-8") << QByteArray("[{\"name\": \"Ad\xE1\", \"phone\": \"1\"}]");
    QTest::newRow("empty file") << QByteArray();
}

// Reading treats a damaged file as an empty list and leaves it in place. Only the next save, which
// would overwrite it, sets it aside under a new name and says so.
void RecordsTest::damaged_customers_file_is_kept()
{
    QFETCH(QByteArray, content);
    AppFixture fixture;
    auto app = fixture.make_app();
    put(app->customers_file, content);
    app->load_customers_into_dropdown();
    QCOMPARE(app->customer_selector_input->count(), 1);
    QVERIFY(fixture.prompter->messages.empty()); // reading alone says nothing

    save_customer(*app, QStringLiteral("Bola"), QStringLiteral("2"));
    QCOMPARE(stored_names(app->customers_file), QStringList { QStringLiteral("Bola|2") });
    // The name holds a constant time stamp, so it matches only while the application takes its
    // time from a fixed clock.
    const QString kept
        = QDir(app->data_folder)
              .filePath(QStringLiteral("saved_customers.corrupt-20250131_174502.json"));
    // Counts over all messages, because the notice is followed by the ordinary "Saved" message and
    // is not the last one.
    const auto notices
        = std::count_if(fixture.prompter->messages.begin(), fixture.prompter->messages.end(),
            [](const auto &m) { return m.title == QLatin1String("Damaged File Kept"); });
    if (content.isEmpty()) {
        QVERIFY(!QFileInfo::exists(kept)); // nothing was there to lose
        QCOMPARE(notices, 0);
        return;
    }
    // The kept file must equal the original byte for byte, including bytes that are not valid
    // UTF-8.
    QCOMPARE(bytes_of(kept), content);
    QCOMPARE(notices, 1);
    // The result can be used without comparing it to end(), as the count above has just been
    // checked to be 1.
    const auto notice
        = std::find_if(fixture.prompter->messages.begin(), fixture.prompter->messages.end(),
            [](const auto &m) { return m.title == QLatin1String("Damaged File Kept"); });
    QVERIFY(notice->text.contains(QDir::toNativeSeparators(kept)));
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Saved"));

    // The new file is sound: the next save tells nothing more.
    save_customer(*app, QStringLiteral("Chi"), QString());
    // The three are the notice, "Saved" for Bola and "Saved" for Chi.
    QCOMPARE(fixture.prompter->messages.size(), size_t { 3 });
    QCOMPARE(
        QDir(app->data_folder).entryList({ QStringLiteral("*.corrupt-*") }, QDir::Files).size(), 1);
}

// Goes through the outcomes in turn: no file, an empty list, broken JSON, the wrong top-level
// type, and finally a history that opens the dialog.
void RecordsTest::history_messages_and_dialog()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    QVERIFY(!view_history(*app).shown);
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("No History"));
    QCOMPARE(fixture.prompter->last().text, QStringLiteral("No receipt history found yet."));

    put(app->history_file, "[]");
    QVERIFY(!view_history(*app).shown);
    QCOMPARE(fixture.prompter->last().text, QStringLiteral("Receipt history is empty."));

    put(app->history_file, "[{\"invoice_number\": \"INV-0001\"},");
    QVERIFY(!view_history(*app).shown);
    QCOMPARE(fixture.prompter->last().kind, QStringLiteral("critical"));
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("History Error"));
    QVERIFY(fixture.prompter->last().text.startsWith(
        QStringLiteral("Could not open receipt history.\n")));
    // Viewing only reads, so a broken history stays exactly as it was.
    QCOMPARE(bytes_of(app->history_file), QByteArray("[{\"invoice_number\": \"INV-0001\"},"));

    put(app->history_file, R"({"a": 1})");
    // The outcome is judged by the message alone, which names the kind of value found.
    view_history(*app);
    QCOMPARE(fixture.prompter->last().text,
        QStringLiteral("Could not open receipt history.\n"
                       "The history holds an object instead of a list of records."));

    // QFile::copy does not overwrite an existing file, so the earlier content has to go first.
    QFile::remove(app->history_file);
    // The build must define LEDGERINE_SOURCE_DIR as a string literal, because it is joined to the
    // path at compile time.
    QVERIFY(
        QFile::copy(QStringLiteral(LEDGERINE_SOURCE_DIR "/tests/storage/data/receipt_history.json"),
            app->history_file));
    // Drops the earlier errors, so the empty check below speaks for this view alone.
    fixture.prompter->clear();
    const SeenDialog seen = view_history(*app);
    QVERIFY(seen.shown);
    QVERIFY(fixture.prompter->messages.empty());
    QCOMPARE(seen.title, QStringLiteral("Ledgerine"));
    QCOMPARE(seen.minimum, QSize(900, 650));
    QVERIFY(seen.read_only);
    // The whole text is compared with a stored file, so a change to the wording or layout of the
    // history needs that file changed as well.
    QCOMPARE(seen.text,
        QString::fromUtf8(bytes_of(
            QStringLiteral(LEDGERINE_SOURCE_DIR "/tests/storage/data/receipt_history_text.txt"))));
}

// The class is defined in a .cpp file, so the generated moc code has to be included after it.
QTEST_MAIN(RecordsTest)
#include "test_records.moc"
