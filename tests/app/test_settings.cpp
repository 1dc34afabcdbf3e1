/*
 * Tests how the application settles its data folder, output folder and theme at start, and what
 * changes when the user picks other folders. A table of cases writes settings files with folder
 * tokens in place of paths, starts an application and compares the outcome. The settings exist
 * twice, as a bootstrap file in the working folder and as a file in the data folder, and the tests
 * pin which one wins. Files meant to affect the start have to be written before the fixture makes
 * the application. Folder dialogs are answered from a queue in the fixture's prompter.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "app/receipt_app.h"
#include "storage/json_file.h"
#include "support_fixture.h"

namespace {

QByteArray bytes_of(const QString &path)
{
    return file_bytes(path);
}

// A failed write ends only this helper; the test that called it records the failure and goes on.
void put(const QString &path, const QByteArray &bytes)
{
    QVERIFY(write_file_bytes(path, bytes));
}

// The name is taken as Latin-1, which suits the plain ASCII file names used here.
QString in(const QString &folder, const char *name)
{
    return QDir(folder).filePath(QLatin1String(name));
}

// The folders a settings row can name, by token.
struct Places {
    // Resolves the tokens against one fixture's folders, so the table can name places before any
    // fixture exists.
    explicit Places(const AppFixture &fixture)
        : default_data(fixture.default_data_folder())
        , default_output(QDir(default_data).filePath(QStringLiteral("output")))
    {
#if defined(Q_OS_WIN)
        // The default output folder is not under the data folder here. It has to be replaced
        // before the token list below copies it.
        default_output
            = QDir(fixture.home_path()).filePath(QStringLiteral("Documents/Ledgerine/output"));
#endif
        const QDir home(fixture.home_path());
        tokens = { { QStringLiteral("{D}"), default_data },
            { QStringLiteral("{X}"), home.filePath(QStringLiteral("X")) },
            { QStringLiteral("{Y}"), home.filePath(QStringLiteral("Y")) },
            { QStringLiteral("{O1}"), home.filePath(QStringLiteral("O1")) },
            { QStringLiteral("{O2}"), home.filePath(QStringLiteral("O2")) },
            { QStringLiteral("{O3}"), home.filePath(QStringLiteral("O3")) },
            { QStringLiteral("default"), default_output } };
    }

    // Used for the expected folders. A text that is no token comes back unchanged.
    QString path(const QString &token) const
    {
        for (const auto &[name, path] : tokens) {
            if (name == token)
                return QDir::toNativeSeparators(path);
        }
        return token;
    }

    // Works on its own copy of the text. Paths go in with forward slashes, because a backslash
    // would start an escape inside a JSON string. Since "default" is a token as well, that word
    // would be replaced anywhere in a settings text.
    QByteArray content(QByteArray text) const
    {
        for (const auto &[name, path] : tokens)
            text.replace(name.toUtf8(), QDir::fromNativeSeparators(path).toUtf8());
        return text;
    }

    // Has to stay declared before default_output: members are initialised in declaration order,
    // and the default output path is built from this one.
    QString default_data;
    QString default_output;
    std::vector<std::pair<QString, QString>> tokens;
};

} // namespace

// Each test has its own fixture, and so does each row of the table. A restart is played by making
// a second application from the same fixture.
class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void settings_outcome_data();
    void settings_outcome();
    void choosing_output_folder();
    void choosing_data_folder_copies_missing_files();
    void choosing_the_same_data_folder_copies_nothing();
    void dated_and_archive_folders();
};

// The first four columns describe the files to prepare, the last three the expected result. Values
// in a row must follow the order of the columns.
void SettingsTest::settings_outcome_data()
{
    QTest::addColumn<QByteArray>("bootstrap"); // empty: no bootstrap file
    QTest::addColumn<QString>("settings_at"); // the folder whose settings file holds `settings`
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("third"); // settings file of {Y}, never to be read
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("theme");

    // String literals can fill the QString columns, as QTestData converts them; the byte columns
    // need an explicit QByteArray.
    QTest::newRow("no settings anywhere")
        << QByteArray() << QString() << QByteArray() << QByteArray() << "{D}"
        << "default"
        << "light";
    // With no settings file in {X}, the values of the bootstrap file all stand.
    QTest::newRow("bootstrap names a folder without settings")
        << QByteArray(R"({"output_folder": "{O1}", "data_folder": "{X}", "theme": "dark"})")
        << QString() << QByteArray() << QByteArray() << "{X}"
        << "{O1}"
        << "dark";
    // Differs from the row above only in that a file exists but cannot be parsed: the output
    // folder then falls back to the default instead of {O1}, while the bootstrap's theme is kept.
    QTest::newRow("settings file there is not JSON")
        << QByteArray(R"({"output_folder": "{O1}", "data_folder": "{X}", "theme": "dark"})")
        << "{X}" << QByteArray("{oops") << QByteArray() << "{X}"
        << "default"
        << "dark";
    // Valid JSON that is not an object is treated like the broken file. No theme is given
    // anywhere, so it is light.
    QTest::newRow("settings file there is not an object")
        << QByteArray(R"({"output_folder": "{O1}", "data_folder": "{X}"})") << "{X}"
        << QByteArray("[]") << QByteArray() << "{X}"
        << "default"
        << "light";
    QTest::newRow("settings file wins over the bootstrap file")
        << QByteArray(R"({"output_folder": "{O1}", "data_folder": "{X}", "theme": "dark"})")
        << "{X}" << QByteArray(R"({"output_folder": "{O2}", "theme": "light"})") << QByteArray()
        << "{X}"
        << "{O2}"
        << "light";
    // The bootstrap leads to {X}, whose settings name {Y} as the data folder. The search ends
    // there: output and theme still come from {X}, and {O3} with the light theme would show that
    // the file in {Y} had been read.
    QTest::newRow("a third folder is used but its settings are not read")
        << QByteArray(R"({"data_folder": "{X}"})") << "{X}"
        << QByteArray(R"({"output_folder": "{O2}", "data_folder": "{Y}", "theme": "dark"})")
        << QByteArray(R"({"output_folder": "{O3}", "theme": "light"})") << "{Y}"
        << "{O2}"
        << "dark";
    // Without a bootstrap file, the settings are looked for in the default data folder.
    QTest::newRow("settings in the default data folder")
        << QByteArray() << "{D}" << QByteArray(R"({"output_folder": "{O2}", "theme": "dark"})")
        << QByteArray() << "{D}"
        << "{O2}"
        << "dark";
    // "  Dark " is trimmed and lowered to "dark". The later "blue" is not a known theme, so it
    // does not replace it.
    QTest::newRow("unknown theme keeps the bootstrap's; blanks and capitals are forgiven")
        << QByteArray(R"({"theme": "  Dark "})") << "{D}" << QByteArray(R"({"theme": "blue"})")
        << QByteArray() << "{D}"
        << "default"
        << "dark";
    // In the raw string the \t reaches the JSON parser as an escape and becomes a tab there, so a
    // tab counts as blank too.
    QTest::newRow("blank folders are ignored")
        << QByteArray(R"({"output_folder": "   ", "data_folder": " \t "})") << QString()
        << QByteArray() << QByteArray() << "{D}"
        << "default"
        << "light";
    // A broken bootstrap file is passed over, and the settings in the default data folder still
    // count.
    QTest::newRow("unreadable bootstrap file")
        << QByteArray("not json") << "{D}" << QByteArray(R"({"theme": "dark"})") << QByteArray()
        << "{D}"
        << "default"
        << "dark";
}

// Prepares the files of one row, starts the application once and checks what it settled on. An
// empty column means that the file is not written at all.
void SettingsTest::settings_outcome()
{
    QFETCH(QByteArray, bootstrap);
    QFETCH(QString, settings_at);
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, third);
    QFETCH(QString, data);
    QFETCH(QString, output);
    QFETCH(QString, theme);

    AppFixture fixture;
    const Places places(fixture);
    if (!bootstrap.isEmpty())
        put(in(fixture.work_path(), "app_settings.json"), places.content(bootstrap));
    if (!settings_at.isEmpty())
        put(in(places.path(settings_at), "app_settings.json"), places.content(settings));
    if (!third.isEmpty())
        put(in(places.path(QStringLiteral("{Y}")), "app_settings.json"), places.content(third));

    // The settings are read while the application is made, so each file must be in place by now.
    const auto app = fixture.make_app();
    // Both sides are brought to native separators, since the application and the table may write
    // the same path differently.
    QCOMPARE(QDir::toNativeSeparators(app->data_folder), places.path(data));
    QCOMPARE(QDir::toNativeSeparators(app->output_folder), places.path(output));
    QCOMPARE(app->current_theme, theme);
    QCOMPARE(
        app->settings_file, QDir(app->data_folder).filePath(QStringLiteral("app_settings.json")));
    QCOMPARE(app->customers_file,
        QDir(app->data_folder).filePath(QStringLiteral("saved_customers.json")));
    // The default data folder exists after every start, and so do the folders in use.
    QVERIFY(QFileInfo(places.default_data).isDir());
    QVERIFY(QFileInfo(app->data_folder).isDir());
    QVERIFY(QFileInfo(app->output_folder).isDir());
    // Holds for the rows with damaged files too: they are passed over without a message.
    QVERIFY(fixture.prompter->messages.empty());
}

// Covers a cancelled dialog, a chosen folder and the next start.
void SettingsTest::choosing_output_folder()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    const QString bootstrap = in(fixture.work_path(), "app_settings.json");

    // No answer is queued, which the prompter treats as a cancelled dialog.
    app->choose_output_folder(); // cancelled
    QCOMPARE(fixture.prompter->dialogs.back().title, QStringLiteral("Choose Output Folder"));
    QCOMPARE(fixture.prompter->dialogs.back().start_dir, app->output_folder);
    QVERIFY(fixture.prompter->messages.empty());
    QVERIFY(!QFileInfo::exists(bootstrap));

    const QString chosen = in(fixture.home_path(), "My Receipts");
    QVERIFY(QDir().mkpath(chosen));
    // One queued answer serves one dialog.
    fixture.prompter->folder_answers.push_back(chosen);
    app->choose_output_folder();
    QCOMPARE(app->output_folder, chosen);
    QCOMPARE(app->output_folder_label->text(),
        QStringLiteral("Output Folder: ") + QDir::toNativeSeparators(chosen));
    const auto message = fixture.prompter->last();
    QCOMPARE(message.kind, QStringLiteral("information"));
    QCOMPARE(message.title, QStringLiteral("Output Folder Updated"));
    QCOMPARE(message.text, QStringLiteral("Receipts will now be saved to:\n") + chosen);

    // Both files receive the same content: the one in the working folder leads the next start to
    // the data folder, and the one in the data folder then has the final say.
    const Json expected { { "output_folder", chosen.toStdString() },
        { "data_folder", app->data_folder.toStdString() }, { "theme", "light" } };
    QCOMPARE(bytes_of(bootstrap), json_file_bytes(expected));
    QCOMPARE(bytes_of(app->settings_file), json_file_bytes(expected));

    // The first application is destroyed before the second is made, so the folder can only come
    // from the files.
    app.reset();
    QCOMPARE(fixture.make_app()->output_folder, chosen); // the next start uses it
}

// The new folder receives the files it lacks, and a file already there is left as it is.
void SettingsTest::choosing_data_folder_copies_missing_files()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    const QString old_folder = app->data_folder;
    put(app->profile_file, "{\"business_name\": \"Old\"}");
    put(app->history_file, "[\"old history\"]");
    put(app->customers_file, "[{\"name\": \"Ada\", \"phone\": \"1\"}]");
    // The counter is the exception: the check further down expects it not to be carried over.
    put(in(old_folder, "inv_counter.txt"), "7");

    const QString chosen = in(fixture.home_path(), "Shared");
    // This profile is in the new folder beforehand and must win over the old one.
    put(in(chosen, "business_profile.json"), "{\"business_name\": \"New\"}");
    fixture.prompter->folder_answers.push_back(chosen);
    app->choose_data_folder();

    QCOMPARE(fixture.prompter->dialogs.back().title, QStringLiteral("Choose Data Folder"));
    QCOMPARE(fixture.prompter->dialogs.back().start_dir, old_folder);
    QCOMPARE(app->data_folder, chosen);
    QCOMPARE(app->profile_file, in(chosen, "business_profile.json"));
    QCOMPARE(bytes_of(app->profile_file), QByteArray("{\"business_name\": \"New\"}"));
    QCOMPARE(bytes_of(app->history_file), QByteArray("[\"old history\"]"));
    QCOMPARE(bytes_of(app->customers_file), QByteArray("[{\"name\": \"Ada\", \"phone\": \"1\"}]"));
    QVERIFY(!QFileInfo::exists(in(chosen, "inv_counter.txt")));
    // The files are copied, not moved, so the old folder stays complete.
    QCOMPARE(bytes_of(in(old_folder, "receipt_history.json")), QByteArray("[\"old history\"]"));

    // The selector now lists the customers of the new folder.
    QCOMPARE(app->customer_selector_input->count(), 2);
    QCOMPARE(app->customer_selector_input->itemText(1), QStringLiteral("Ada - 1"));
    QCOMPARE(app->data_folder_label->text(),
        QStringLiteral("Data Folder: ") + QDir::toNativeSeparators(chosen));
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Data Folder Updated"));
    QCOMPARE(fixture.prompter->last().text,
        QStringLiteral("App data will now be stored in:\n") + chosen);

    // The choice is stored in both settings files, and they must agree.
    const Json settings = read_json_file(in(fixture.work_path(), "app_settings.json")).value;
    QVERIFY(settings["data_folder"] == Json(chosen.toStdString()));
    QVERIFY(read_json_file(app->settings_file).value == settings);
}

// Source and target are one folder here, so the history must not be overwritten or doubled.
void SettingsTest::choosing_the_same_data_folder_copies_nothing()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    put(app->history_file, "[]");
    const QString same = app->data_folder;
    // Used up by the first dialog, which is why the second one below counts as cancelled.
    fixture.prompter->folder_answers.push_back(same);
    app->choose_data_folder();
    QCOMPARE(bytes_of(app->history_file), QByteArray("[]"));
    QCOMPARE(QDir(same).entryList(QDir::Files).size(), 2); // history and the settings file
    QVERIFY(QFileInfo::exists(in(fixture.work_path(), "app_settings.json")));

    fixture.prompter->clear();
    app->choose_data_folder(); // cancelled
    QVERIFY(fixture.prompter->messages.empty());
    QCOMPARE(app->data_folder, same);
}

// Checks that both folders are created when asked for, and what is returned when that is
// impossible.
void SettingsTest::dated_and_archive_folders()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    fixture.clock->current = QDateTime(QDate(2026, 3, 14), QTime(9, 30));
    const QLocale previous;
    // The month folder keeps its English name whatever the default locale; with French in force,
    // March would shorten to "mars".
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QString month = app->get_receipt_save_folder();
    // Restored before the comparison, because a failing QCOMPARE leaves the function at once and
    // the French default would stay in force.
    QLocale::setDefault(previous);
    QCOMPARE(month, QDir::toNativeSeparators(app->output_folder + QStringLiteral("/2026/03-Mar")));
    QVERIFY(QFileInfo(month).isDir());
    QCOMPARE(app->get_archive_folder(),
        QDir::toNativeSeparators(app->output_folder + QStringLiteral("/Archive")));
    QVERIFY(QFileInfo(app->get_archive_folder()).isDir());

    // An output folder that has become a file cannot hold either: the empty path says so.
    QVERIFY(QDir(app->output_folder).removeRecursively());
    // A plain file now takes the folder's name, so no folder can be created below it.
    put(app->output_folder, "x");
    QCOMPARE(app->get_receipt_save_folder(), QString());
    QCOMPARE(app->get_archive_folder(), QString());
}

QTEST_MAIN(SettingsTest)
#include "test_settings.moc"
