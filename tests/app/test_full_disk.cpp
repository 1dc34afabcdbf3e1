// The window on a data folder and output folder whose file system is full (a small tmpfs of the
// test's own, so this needs root) or read-only: no number is handed out that could not be saved,
// no file is left empty or half written, and every failed save tells what was not saved and the
// system's reason. A damaged settings file is kept aside like the customers and history files.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "../storage/support_scratch_disk.h"
#include "app/receipt_app.h"
#include "support_fixture.h"

namespace {

// This is the system's own text for a write that fails for lack of space. The tests look for it in
// the messages to see that the reason reached the user.
const QString kNoSpace = QStringLiteral("No space left on device");

// Lists files by their path relative to the folder, for example out/2025/01-Jan/a.png, going into
// each subfolder by calling itself. A folder with no files adds nothing, so creating an empty
// folder does not change the list.
QStringList files_below(const QString &folder)
{
    QStringList names;
    const QDir root(folder);
    for (const QFileInfo &info :
        root.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The filter leaves out "." and "..", without which this recursion would not end.
        if (info.isDir()) {
            for (const QString &inner : files_below(info.filePath()))
                names << info.fileName() + QLatin1Char('/') + inner;
        } else {
            names << info.fileName();
        }
    }
    return names;
}

// A window whose data and output folders are on `disk`, with a form ready to generate.
std::unique_ptr<ReceiptApp> window_on(AppFixture &fixture, const ScratchDisk &disk)
{
    // The settings name the scratch disk for both folders, so the counter, the history, the
    // customers and the documents all compete for the same limited space.
    const QByteArray settings = "{\"output_folder\": \"" + disk.file(QStringLiteral("out")).toUtf8()
        + "\", \"data_folder\": \"" + disk.path().toUtf8() + "\"}";
    write_file_bytes(
        QDir(fixture.work_path()).filePath(QStringLiteral("app_settings.json")), settings);
    // The settings file has to be in place before this call, since the window takes its folders
    // from it while it is built.
    auto app = fixture.make_app();
    app->business_name_input->setText(QStringLiteral("Adaeze Fabrics"));
    app->customer_name_input->setText(QStringLiteral("Chi Obi"));
    app->items_table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("fabric")));
    // The row gives a description and an amount without quantity or rate, which is enough to pass
    // the item check.
    app->items_table->setItem(0, 3, new QTableWidgetItem(QStringLiteral("1500")));
    return app;
}

} // namespace

// The tests share one pattern: save something while there is room, fill the disk, press the
// button, then compare the message and the bytes on disk with what was there before. The
// ScratchDisk is declared first in each test that has one, so it is destroyed last, after the
// window that keeps its files there.
class FullDiskTest : public QObject {
    Q_OBJECT

private slots:
    void generation_hands_out_no_number_it_could_not_save();
    void documents_that_do_not_fit_leave_nothing_behind();
    void customer_changes_that_do_not_fit_are_reported_data();
    void customer_changes_that_do_not_fit_are_reported();
    void settings_that_do_not_fit_are_reported();
    void damaged_settings_are_kept_aside();
};

void FullDiskTest::generation_hands_out_no_number_it_could_not_save()
{
    // Room for two documents (each a PNG and a PDF with its text layer's fonts) and the data
    // files, once the filler is gone.
    ScratchDisk disk(1024);
    // QSKIP leaves the test function at once and reports it as skipped, so a run without root does
    // not count as a failure.
    if (!disk.ready())
        QSKIP("a full disk needs a tmpfs of its own, which only root can mount");
    AppFixture fixture;
    auto app = window_on(fixture, disk);
    // Confirms that the settings took effect. Otherwise the window would write elsewhere and
    // filling this disk would prove nothing.
    QCOMPARE(app->data_folder, disk.path());
    const QString counter = disk.file(QStringLiteral("inv_counter.txt"));
    // The file holds the next number to hand out: with 41 in it, the first document takes 41 and
    // the file then says 42.
    QVERIFY(write_file_bytes(counter, "41"));
    app->generate_btn->click();
    QVERIFY2(fixture.prompter->last().title == QStringLiteral("Success"),
        qPrintable(fixture.prompter->last().text));
    // Taken after one successful run, so the list already has the counter, the history and one PNG
    // and PDF pair to compare with.
    const QStringList before = files_below(disk.path());
    const QByteArray history = file_bytes(disk.file(QStringLiteral("receipt_history.json")));
    QCOMPARE(file_bytes(counter), QByteArray("42"));

    disk.fill();
    // Also when the attempt then stops at a check: the number is drawn first.
    for (const bool with_business : { false, true }) {
        // Without a business name the attempt would normally end in a missing field warning. Both
        // rounds must report the counter instead, which shows that the failed draw ends the
        // command before the checks.
        app->business_name_input->setText(
            with_business ? QStringLiteral("Adaeze Fabrics") : QString());
        // A number is drawn only when the field is empty, and the successful run above left its
        // own number there.
        app->invoice_number_input->clear();
        fixture.prompter->clear();
        app->generate_btn->click();
        const ScriptedPrompter::Message said = fixture.prompter->last();
        QCOMPARE(said.kind, QStringLiteral("critical"));
        QCOMPARE(said.title, QStringLiteral("Document Number Error"));
        // The path may be shown with native separators or with slashes, and either form is
        // accepted.
        QVERIFY2(
            said.text.contains(QDir::toNativeSeparators(counter)) || said.text.contains(counter),
            qPrintable(said.text));
        QVERIFY2(said.text.contains(kNoSpace), qPrintable(said.text));
        QVERIFY(app->invoice_number_input->text().isEmpty());
        // The old content must survive the failed write. A counter opened for writing and cut to
        // nothing would be empty here.
        QCOMPARE(file_bytes(counter), QByteArray("42"));
    }
    // The list would show a leftover temporary or partial file, and the history bytes would show a
    // record for a document that was not made.
    QCOMPARE(files_below(disk.path()), before);
    QCOMPARE(file_bytes(disk.file(QStringLiteral("receipt_history.json"))), history);
    qInfo("full disk: files %s; counter 42 before and after; history %lld bytes before and after",
        qPrintable(before.join(QStringLiteral(", "))), static_cast<long long>(history.size()));

    disk.empty();
    fixture.prompter->clear();
    app->generate_btn->click();
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Success"));
    // The number after 41 is 42, so the two failed attempts used up none.
    QCOMPARE(app->invoice_number_input->text(), QStringLiteral("INV-0042"));
}

void FullDiskTest::documents_that_do_not_fit_leave_nothing_behind()
{
    ScratchDisk disk(512);
    if (!disk.ready())
        QSKIP("a full disk needs a tmpfs of its own, which only root can mount");
    AppFixture fixture;
    auto app = window_on(fixture, disk);
    // A typed number means that the counter is not drawn from, so the failure comes from writing
    // the document and not from saving the counter.
    app->invoice_number_input->setText(QStringLiteral("INV-0007"));
    // The month folder for the fixture's clock is made while there is room, so the first thing to
    // fail is the PNG and not the creation of a folder.
    QVERIFY(QDir().mkpath(disk.file(QStringLiteral("out/2025/01-Jan"))));
    const QStringList before = files_below(disk.path());
    disk.fill();
    app->generate_btn->click();
    const ScriptedPrompter::Message said = fixture.prompter->last();
    QCOMPARE(said.kind, QStringLiteral("critical"));
    QVERIFY2(said.text.startsWith(QStringLiteral("Could not generate receipt.\nThe PNG file could "
                                                 "not be written: ")
                 + kNoSpace),
        qPrintable(said.text));
    QCOMPARE(files_below(disk.path()), before); // no empty or half PNG, no history
    // The path is set only for a page that exists, so the preview has nothing to open after this
    // failure.
    QVERIFY(app->last_generated_image_path.isEmpty());
}

void FullDiskTest::customer_changes_that_do_not_fit_are_reported_data()
{
    // One flag picks the button. Both rows run the same steps up to the full disk, and each is
    // reported under the name of its button.
    QTest::addColumn<bool>("deleting");
    QTest::newRow("Save Customer") << false;
    QTest::newRow("Delete Customer") << true;
}

void FullDiskTest::customer_changes_that_do_not_fit_are_reported()
{
    QFETCH(bool, deleting);
    ScratchDisk disk(512);
    if (!disk.ready())
        QSKIP("a full disk needs a tmpfs of its own, which only root can mount");
    AppFixture fixture;
    auto app = window_on(fixture, disk);
    app->customer_phone_input->setText(QStringLiteral("0803"));
    // This save succeeds and creates the customers file with Chi Obi in it, which gives the delete
    // case an entry to remove and both cases a file that must stay unchanged.
    app->save_customer_btn->click();
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Saved"));
    const QString customers = disk.file(QStringLiteral("saved_customers.json"));
    const QByteArray saved = file_bytes(customers);

    disk.fill();
    fixture.prompter->clear();
    if (deleting) {
        // Entry 1 is Chi Obi, the one customer saved above, as the message checked below confirms.
        app->customer_selector_input->setCurrentIndex(1);
        app->delete_customer_btn->click();
    } else {
        // A name not yet in the file makes this an addition, and the message must name this
        // customer and not the one already saved.
        app->customer_name_input->setText(QStringLiteral("Bola Ade"));
        app->save_customer_btn->click();
    }
    const ScriptedPrompter::Message said = fixture.prompter->last();
    QCOMPARE(said.kind, QStringLiteral("critical"));
    QCOMPARE(said.title, deleting ? QStringLiteral("Delete Error") : QStringLiteral("Save Error"));
    QVERIFY2(said.text.startsWith(deleting ? QStringLiteral("Chi Obi was not deleted.")
                                           : QStringLiteral("Bola Ade was not saved.")),
        qPrintable(said.text));
    QVERIFY2(said.text.contains(kNoSpace), qPrintable(said.text));
    // Byte equality shows that the failed write neither shortened the file nor left the change
    // half made.
    QCOMPARE(file_bytes(customers), saved);
}

void FullDiskTest::settings_that_do_not_fit_are_reported()
{
    ScratchDisk disk(512);
    if (!disk.ready())
        QSKIP("a full disk needs a tmpfs of its own, which only root can mount");
    AppFixture fixture;
    auto app = window_on(fixture, disk);
    const QString settings = disk.file(QStringLiteral("app_settings.json"));
    // The file is written after the window was built, so the window meets it when it saves. Its
    // known bytes are what must remain after the failure.
    QVERIFY(write_file_bytes(settings, "{\"theme\": \"light\"}"));
    disk.fill();
    app->theme_toggle_btn->click();
    QCOMPARE(app->current_theme, QStringLiteral("dark")); // the look changed all the same
    const ScriptedPrompter::Message said = fixture.prompter->last();
    QCOMPARE(said.title, QStringLiteral("Settings Not Saved"));
    QVERIFY2(said.text.contains(kNoSpace), qPrintable(said.text));
    QCOMPARE(file_bytes(settings), QByteArray("{\"theme\": \"light\"}"));
}

void FullDiskTest::damaged_settings_are_kept_aside()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    const QString settings = QDir(app->data_folder).filePath(QStringLiteral("app_settings.json"));
    // The text breaks off inside the object, so it does not parse as JSON. It too is placed after
    // the window was built, so the damage is found while saving the theme.
    QVERIFY(write_file_bytes(settings, "{\"theme\": \"dark\", cut off"));
    app->theme_toggle_btn->click();
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Damaged File Kept"));
    // The pattern has a wildcard because part of the kept file's name varies.
    const QStringList kept
        = QDir(app->data_folder).entryList({ QStringLiteral("app_settings.corrupt-*.json") });
    QCOMPARE(kept.size(), 1);
    // The copy must hold the damaged bytes exactly as they were, so that the user can still
    // recover settings from it by hand.
    QCOMPARE(file_bytes(QDir(app->data_folder).filePath(kept.front())),
        QByteArray("{\"theme\": \"dark\", cut off"));
}

QTEST_MAIN(FullDiskTest)
#include "test_full_disk.moc"
