/*
 * Checks where the application puts its folders for each platform, how dated and archive folders
 * come into being, and how the settings travel to disk and back. The folder-name tests compare
 * computed paths alone, while the creation and settings tests work on real files in a fresh
 * temporary directory each. Settings go through one JSON form: a save writes the data folder's
 * file first and the bootstrap file second, and a load starts from the bootstrap file with
 * defaults to fall back on.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "storage/app_settings.h"
#include "storage/folders.h"
#include "support_storage_files.h"

using storage_files::bytes_of;
using storage_files::expected;
using storage_files::put;

// Lets a Platform value be stored in a test data column and fetched again by type.
Q_DECLARE_METATYPE(Platform)

namespace {

// Expected paths are written with forward slashes. On Windows the code under test yields
// backslashes, so both sides must go through the same conversion; elsewhere this returns the path
// as it is.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// QtTest runs the private slots as tests. A slot whose name ends in _data is not a test itself: it
// fills the rows for the slot of the same name without the suffix, so the two must be renamed
// together.
class TestFoldersSettings : public QObject {
    Q_OBJECT

private slots:
    void default_folders_data();
    void default_folders();
    void dated_folder_uses_english_months_data();
    void dated_folder_uses_english_months();
    void folders_are_created_with_parents();
    void folder_failure_says_why();
    void settings_are_written_to_both_files();
    void settings_save_stops_at_first_failure();
    void settings_values_that_are_not_text_are_ignored();
};

void TestFoldersSettings::default_folders_data()
{
    QTest::addColumn<Platform>("platform");
    QTest::addColumn<QString>("local_app_data");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("output");
    QTest::newRow("windows") << Platform::windows << QStringLiteral("/L")
                             << QStringLiteral("/L/Norvale/Ledgerine")
                             << QStringLiteral("/H/Documents/Ledgerine/output");
    // Without LOCALAPPDATA the data folder hangs directly below the home folder: "/H" gives
    // "/H/Norvale/Ledgerine". The output folder does not depend on it and stays under Documents.
    QTest::newRow("windows without LOCALAPPDATA")
        << Platform::windows << QString() << QStringLiteral("/H/Norvale/Ledgerine")
        << QStringLiteral("/H/Documents/Ledgerine/output");
    // The "/L" passed here and in the next row must leave no trace in the result, as only Windows
    // uses the local application data folder.
    QTest::newRow("macos") << Platform::macos << QStringLiteral("/L")
                           << QStringLiteral("/H/Library/Application Support/Norvale/Ledgerine")
                           << QStringLiteral(
                                  "/H/Library/Application Support/Norvale/Ledgerine/output");
    QTest::newRow("other") << Platform::other << QStringLiteral("/L")
                           << QStringLiteral("/H/.local/share/Norvale/Ledgerine")
                           << QStringLiteral("/H/.local/share/Norvale/Ledgerine/output");
}

void TestFoldersSettings::default_folders()
{
    QFETCH(Platform, platform);
    QFETCH(QString, local_app_data);
    QFETCH(QString, data);
    QFETCH(QString, output);
    const QString home = native(QStringLiteral("/H"));
    QCOMPARE(default_data_folder(platform, home, native(local_app_data)), native(data));
    QCOMPARE(default_output_folder(platform, home, native(local_app_data)), native(output));
}

void TestFoldersSettings::dated_folder_uses_english_months_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("relative");
    // The month number comes first and is padded to two digits, so folders sort by date: 1 March
    // 2025 gives "2025/03-Mar".
    QTest::newRow("march") << QDate(2025, 3, 1) << QStringLiteral("2025/03-Mar");
    QTest::newRow("may") << QDate(2024, 5, 31) << QStringLiteral("2024/05-May");
    QTest::newRow("december") << QDate(2023, 12, 31) << QStringLiteral("2023/12-Dec");
}

void TestFoldersSettings::dated_folder_uses_english_months()
{
    QFETCH(QDate, date);
    QFETCH(QString, relative);
    // A German user still gets "Mar", "May" and "Dec", not "Mär", "Mai" and "Dez".
    const QLocale previous;
    // The default locale is shared by the whole process. It is put back before the comparison
    // because a failing QCOMPARE returns from the function at once and would leave later tests
    // running in German.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString path
        = dated_receipt_folder_path(QStringLiteral("out"), QDateTime(date, QTime(23, 59, 59)));
    QLocale::setDefault(previous);
    QCOMPARE(path, native(QStringLiteral("out/") + relative));
}

void TestFoldersSettings::folders_are_created_with_parents()
{
    QTemporaryDir dir;
    // Neither "deep" nor "output" exists yet, so the call has to create four levels: deep, output,
    // 2025 and 01-Jan.
    const QString output = dir.filePath(QStringLiteral("deep/output"));
    const FolderResult month
        = make_dated_receipt_folder(output, QDateTime(QDate(2025, 1, 31), QTime(17, 45, 2)));
    QVERIFY2(month.ok(), qPrintable(month.error));
    QCOMPARE(month.path, native(output + QStringLiteral("/2025/01-Jan")));
    QVERIFY(QFileInfo(month.path).isDir());
    const FolderResult archive = make_archive_folder(output);
    QCOMPARE(archive.path, native(output + QStringLiteral("/Archive")));
    QVERIFY(QFileInfo(archive.path).isDir());
    QVERIFY(make_archive_folder(output).ok()); // an existing folder is no error
}

void TestFoldersSettings::folder_failure_says_why()
{
    QTemporaryDir dir;
    // A plain file takes the name of the output folder, so no Archive folder can be made below it.
    const QString blocker = dir.filePath(QStringLiteral("output"));
    QVERIFY(put(blocker, "not a folder"));
    const FolderResult result = make_archive_folder(blocker);
    QVERIFY(!result.ok());
    QVERIFY2(
        result.error.contains(QStringLiteral("is a file, not a folder")), qPrintable(result.error));
    // An empty path is refused as well, rather than taken for the current folder.
    QVERIFY(!make_folder(QString()).ok());
}

void TestFoldersSettings::settings_are_written_to_both_files()
{
    const AppSettings settings { QStringLiteral("/home/ada/Ledgerine output"),
        QStringLiteral("/home/ada/.local/share/Norvale/Ledgerine"), QStringLiteral("dark") };
    // Pins the exact bytes of the JSON form against a reference file, so that the comparisons
    // further down can use the same functions to build what they expect.
    QCOMPARE(json_file_bytes(app_settings_json(settings)),
        expected(QStringLiteral("app_settings.json")));

    QTemporaryDir dir;
    // The folder "new/data" does not exist, so the save must also create the parents of the
    // settings file.
    const AppSettings here { QStringLiteral("out"), dir.filePath(QStringLiteral("new/data")),
        QStringLiteral("light") };
    const QString settings_file = data_files_in(here.data_folder).settings_file;
    const QString bootstrap = dir.filePath(QStringLiteral("app_settings.json"));
    QVERIFY(save_app_settings(here, settings_file, bootstrap).ok());
    QCOMPARE(bytes_of(settings_file), json_file_bytes(app_settings_json(here)));
    QCOMPARE(bytes_of(bootstrap), json_file_bytes(app_settings_json(here)));
    // The data folder lies in this test's temporary directory, so a match can only come from the
    // bootstrap file and not from the defaults.
    QCOMPARE(load_app_settings(bootstrap, {}), here);
}

void TestFoldersSettings::settings_save_stops_at_first_failure()
{
    QTemporaryDir dir;
    const AppSettings settings { QStringLiteral("o"), dir.filePath(QStringLiteral("data")),
        QStringLiteral("light") };
    const QString bootstrap = dir.filePath(QStringLiteral("app_settings.json"));
    // The settings file cannot be written (a folder holds its name): the bootstrap file stays
    // unwritten.
    const QString blocked = dir.filePath(QStringLiteral("data/app_settings.json"));
    // Making this folder also makes its parent "data", where the second half of the test writes
    // other.json.
    QVERIFY(QDir().mkpath(blocked));
    QVERIFY(!save_app_settings(settings, blocked, bootstrap).ok());
    QVERIFY(!QFileInfo::exists(bootstrap));

    // The bootstrap file alone fails: the settings file is written all the same.
    const QString settings_file = dir.filePath(QStringLiteral("data/other.json"));
    // The same blocked path now stands in for the bootstrap file. The save reports failure, yet
    // the settings file written before it is not taken back.
    QVERIFY(!save_app_settings(settings, settings_file, blocked).ok());
    QCOMPARE(read_json_file(settings_file).value, app_settings_json(settings));
}

void TestFoldersSettings::settings_values_that_are_not_text_are_ignored()
{
    QTemporaryDir dir;
    const QString bootstrap = dir.filePath(QStringLiteral("app_settings.json"));
    // Valid JSON with a number, a list and null where text belongs: each of the three values falls
    // back to its own default and the load does not fail as a whole.
    QVERIFY(put(bootstrap, R"({"data_folder": 12, "theme": ["dark"], "output_folder": null})"));
    const AppSettings defaults { QStringLiteral("out"), dir.filePath(QStringLiteral("d")),
        QStringLiteral("light") };
    QCOMPARE(load_app_settings(bootstrap, defaults), defaults);
}

// Runs with a QCoreApplication and no display. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFoldersSettings)
#include "test_folders_settings.moc"
