// Saved customers, the business profile and the data folder, without a window.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "storage/customers.h"
#include "storage/folders.h"
#include "workflow/business_profile_use.h"
#include "workflow/customer_changes.h"
#include "workflow/data_folder_move.h"

namespace {

// Exercises the code that keeps saved customers, the business profile and the data folder, using
// real files in a temporary folder for each test. Customers are saved, deleted and listed by file
// path, and a profile goes from form to file and back. Moving the data folder is checked by
// comparing the files on both sides. Apart from ordinary success, the tests fix what happens to
// existing data: damaged content is set aside, a nameless profile is not written and files already
// in the new folder win. The constant supplies the time that the customer functions take.
const QDateTime kNow(QDate(2025, 1, 31), QTime(17, 45, 2));

// Returns an empty array for a missing file as well as for an empty one, so absence is tested with
// QFileInfo::exists.
QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return from this helper only. A failed write marks the test as failed, but
// the calling test carries on.
void write_bytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

std::vector<CustomerListing> listed(const QString &path)
{
    return list_customers(path);
}

} // namespace

class TestRecordsUse : public QObject {
    Q_OBJECT

private slots:
    void customers_saved_trimmed_and_deleted();
    void damaged_customers_file_is_kept_before_saving();
    void customers_file_that_cannot_be_written_says_why();
    void profile_of_form_round_trips_through_the_file();
    void profile_without_business_name_is_not_written();
    void data_folder_move_copies_only_what_is_missing();
};

void TestRecordsUse::customers_saved_trimmed_and_deleted()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("saved_customers.json"));
    QVERIFY(save_customer_to(file, QStringLiteral(" Mary "), QStringLiteral(" 0803 "), kNow).ok());
    QVERIFY(save_customer_to(file, QStringLiteral("Ade"), QString(), kNow).ok());
    // Ade is listed before Mary although saved later. Both of Mary's fields have lost their outer
    // spaces.
    QCOMPARE(listed(file),
        (std::vector<CustomerListing> { { QStringLiteral("Ade"), QString() },
            { QStringLiteral("Mary"), QStringLiteral("0803") } }));

    // The spaces differ from those used when saving, yet the entry is found, so deleting trims its
    // arguments too.
    const CustomersChanged deleted
        = delete_customer_from(file, QStringLiteral("Mary "), QStringLiteral(" 0803"), kNow);
    QVERIFY(deleted.ok());
    // The file could be read, so no copy of it had to be set aside.
    QVERIFY(deleted.kept.path.isEmpty());
    QCOMPARE(listed(file), (std::vector<CustomerListing> { { QStringLiteral("Ade"), QString() } }));
}

void TestRecordsUse::damaged_customers_file_is_kept_before_saving()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("saved_customers.json"));
    // The JSON breaks off in the middle of a record, so it cannot be parsed as a list of
    // customers.
    write_bytes(file, "[{\"name\": ");
    const CustomersChanged saved = save_customer_to(file, QStringLiteral("Mary"), QString(), kNow);
    QVERIFY(saved.ok());
    QVERIFY(!saved.kept.path.isEmpty());
    // The damaged bytes survive unchanged under another path, where something may still be
    // recovered from them. The customers file itself starts again with Mary alone.
    QCOMPARE(file_bytes(saved.kept.path), QByteArray("[{\"name\": "));
    QCOMPARE(listed(file).size(), size_t(1));
}

void TestRecordsUse::customers_file_that_cannot_be_written_says_why()
{
    QTemporaryDir dir;
    // A plain file where the data folder should be: nothing can be written under it.
    const QString not_a_folder = dir.filePath(QStringLiteral("data"));
    write_bytes(not_a_folder, "plain");
    const QString file = not_a_folder + QStringLiteral("/saved_customers.json");
    const CustomersChanged saved = save_customer_to(file, QStringLiteral("Mary"), QString(), kNow);
    QVERIFY(!saved.ok());
    QVERIFY(!saved.written.error().isEmpty());
    // The failed save must not replace the plain file in order to make room for a folder.
    QCOMPARE(file_bytes(not_a_folder), QByteArray("plain"));
}

void TestRecordsUse::profile_of_form_round_trips_through_the_file()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("business_profile.json"));
    ReceiptForm form;
    form.business.business_name = QStringLiteral("  Ade Stores ");
    form.business.cac_number = QStringLiteral(" RC 1");
    form.template_name = QStringLiteral("Minimal Clean");
    form.currency_name = QStringLiteral("USD - US Dollar");
    form.header.document_type = QStringLiteral("Receipt");
    form.totals.vat_percent = QStringLiteral(" 5 ");
    form.payment = { true, QStringLiteral("Ade"), QStringLiteral("0123"), QStringLiteral("GTB") };
    form.notes = QStringLiteral(" No refunds.\nThanks ");
    form.logo_path = QStringLiteral("/logos/ade.png");
    QVERIFY(save_profile(form, file).ok());

    const ProfileLoaded loaded = load_profile(file);
    QVERIFY(!loaded.missing);
    QVERIFY(loaded.read.ok());
    QVERIFY(loaded.profile.ok());
    // Every field was found in the file; one that was not written would lower this count.
    QCOMPARE(loaded.profile.fields_read, kProfileFieldCount);
    const BusinessProfile &p = loaded.profile.profile;
    // Compares the whole profile first. The literal values below are still needed, because a
    // mistake in profile_of would appear on both sides here.
    QCOMPARE(p, profile_of(form));
    QCOMPARE(p.business_name, QStringLiteral("Ade Stores"));
    QCOMPARE(p.cac_number, QStringLiteral("RC 1"));
    QCOMPARE(p.vat_percent, QStringLiteral("5"));
    // Only the outer spaces go; the line break inside the notes is kept.
    QCOMPARE(p.receipt_notes, QStringLiteral("No refunds.\nThanks"));
    QCOMPARE(p.document_type, QStringLiteral("Receipt"));
    QVERIFY(p.show_payment_details);
}

void TestRecordsUse::profile_without_business_name_is_not_written()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("business_profile.json"));
    ReceiptForm form;
    // Spaces and a tab count as no name. The tagline shows that other filled fields do not make up
    // for it.
    form.business.business_name = QStringLiteral(" \t ");
    form.business.tagline = QStringLiteral("Tagline");
    const ProfileSaved saved = save_profile(form, file);
    QVERIFY(saved.missing_name);
    QVERIFY(!saved.ok());
    QVERIFY(!QFileInfo::exists(file));
    // A file that does not exist is reported as missing, which callers can tell from one that
    // failed to load.
    QVERIFY(load_profile(file).missing);
}

void TestRecordsUse::data_folder_move_copies_only_what_is_missing()
{
    QTemporaryDir dir;
    const QString old_folder = dir.filePath(QStringLiteral("old"));
    const QString new_folder = dir.filePath(QStringLiteral("new/deeper"));
    QVERIFY(QDir().mkpath(old_folder));
    QVERIFY(QDir().mkpath(new_folder));
    const DataFiles old_files = data_files_in(old_folder);
    const DataFiles new_files = data_files_in(new_folder);
    // The profile and settings exist only in the old folder, the history in both and the customers
    // file in neither. Each file thus covers a different case.
    write_bytes(old_files.profile_file, "{\"business_name\": \"Old\"}");
    write_bytes(old_files.history_file, "[]");
    write_bytes(old_files.settings_file, "{}");
    // The content differs from the old "[]", so a copy over it would be noticed.
    write_bytes(new_files.history_file, "[{}]");

    move_data_folder(old_folder, new_folder);
    QCOMPARE(file_bytes(new_files.profile_file), QByteArray("{\"business_name\": \"Old\"}"));
    QCOMPARE(file_bytes(new_files.history_file), QByteArray("[{}]")); // the new folder's wins
    QVERIFY(!QFileInfo::exists(new_files.customers_file)); // nothing to copy
    QVERIFY(!QFileInfo::exists(new_files.settings_file)); // written anew by the caller
    // Despite its name the move leaves the old files in place, so they remain if the new folder
    // turns out to be unusable.
    QCOMPARE(file_bytes(old_files.profile_file), QByteArray("{\"business_name\": \"Old\"}"));

    // Neither level of this path exists yet, so the call has to create the folders before it can
    // copy.
    const QString created = dir.filePath(QStringLiteral("created/here"));
    move_data_folder(old_folder, created);
    QCOMPARE(file_bytes(data_files_in(created).history_file), QByteArray("[]"));
}

QTEST_GUILESS_MAIN(TestRecordsUse)
#include "test_records_use.moc"
