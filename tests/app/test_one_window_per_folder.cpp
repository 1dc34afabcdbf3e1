#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

#include "../storage/support_lock_holder.h"
#include "app/receipt_app.h"
#include "support_fixture.h"

// Two windows on one data folder would overwrite each other's customers, history and numbers:
// the second start is refused with a message, and so is a switch to a folder another window
// holds. The other window is another process here, as it is for the user.
class OneWindowPerFolderTest : public QObject {
    Q_OBJECT

private slots:
    void second_start_is_refused_with_a_message();
    void switching_to_a_held_folder_is_refused();
};

void OneWindowPerFolderTest::second_start_is_refused_with_a_message()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    {
        Holder other(app->data_folder);
        QVERIFY2(other.holds(), other.answer().constData());
        QVERIFY(!app->hold_data_folder());
        const ScriptedPrompter::Message said = fixture.prompter->last();
        QCOMPARE(said.kind, QStringLiteral("warning"));
        QCOMPARE(said.title, QStringLiteral("Ledgerine Is Already Open"));
        QVERIFY2(said.text.startsWith(QStringLiteral("Ledgerine is already open")),
            qPrintable(said.text));
        QVERIFY(said.text.contains(app->data_folder));
        other.let_go();
    }
    fixture.prompter->clear();
    QVERIFY(app->hold_data_folder());
    QVERIFY(fixture.prompter->messages.empty());
    // Now this window holds it: another process is refused.
    Holder later(app->data_folder);
    QCOMPARE(later.answer(), QByteArray("refused"));
}

void OneWindowPerFolderTest::switching_to_a_held_folder_is_refused()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    QVERIFY(app->hold_data_folder());
    const QString first = app->data_folder;
    const QString taken = QDir(fixture.home_path()).filePath(QStringLiteral("taken"));
    QVERIFY(QDir().mkpath(taken));
    Holder other(taken);
    QVERIFY(other.holds());

    fixture.prompter->folder_answers.push_back(taken);
    app->choose_data_folder();
    QCOMPARE(app->data_folder, first);
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Data Folder In Use"));
    QVERIFY(!QFile::exists(QDir(taken).filePath(QStringLiteral("saved_customers.json"))));

    other.let_go();
    fixture.prompter->folder_answers.push_back(taken);
    app->choose_data_folder();
    QCOMPARE(app->data_folder, taken);
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Data Folder Updated"));
    // The old folder is free again, the new one is held.
    Holder on_first(first);
    QCOMPARE(on_first.answer(), QByteArray("held"));
    Holder on_new(taken);
    QCOMPARE(on_new.answer(), QByteArray("refused"));
}

int main(int argc, char *argv[])
{
    if (const auto child = hold_lock_if_asked(argc, argv))
        return *child;
    QApplication app(argc, argv);
    OneWindowPerFolderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_one_window_per_folder.moc"
