/*
 * Exercises the receipt window, its generated style sheets and the splash screen by reading
 * widgets and fields of the live objects directly. Window tests start from a fresh AppFixture,
 * whose make_app builds the window around the fixture's working folder, clock and prompter. A test
 * that needs particular settings has to write app_settings.json into that folder before it calls
 * make_app, because the settings take effect while the window is built. The style sheet and splash
 * tests need no fixture and call their functions and objects directly.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "app/animated_splash_screen.h"
#include "app/receipt_app.h"
#include "app/theme_sheets.h"
#include "support_fixture.h"

// Qt Test runs the private slots in the order declared here and uses a slot ending in _data as the
// row table for the slot named without that ending, so both halves of a pair must be renamed
// together. In the window tests the fixture is declared before the window, so the window is
// destroyed first, while the fixture still exists.
class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void first_showing_state();
    void grid_editing_and_selection();
    void theme_toggles_captions_and_settings();
    void dark_settings_apply_from_first_showing();
    void window_sheets_follow_the_tables();
    void header_badge_without_icon();
    void splash_scaling_data();
    void splash_scaling();
    void splash_bar_cycle();
    void unwritable_folder_is_reported_once();
    void pasted_rich_text_becomes_plain_data();
    void pasted_rich_text_becomes_plain();
};

// Pins the state of a window that has been built but not shown: texts, sizes, defaults and the
// derived fields that stay empty until something is edited.
void WindowTest::first_showing_state()
{
    AppFixture fixture;
    auto app = fixture.make_app();

    QCOMPARE(app->windowTitle(), QStringLiteral("Ledgerine"));
    QCOMPARE(app->minimumSize(), QSize(1240, 820));
    QCOMPARE(app->size(), QSize(1440, 920));
    QCOMPARE(app->status_label->text(), QStringLiteral("\u25CF Ready"));
    // The caption names the theme a click would switch to, not the current one, so the light
    // window offers dark mode.
    QCOMPARE(app->theme_toggle_btn->text(), QStringLiteral("\U0001F319 Dark Mode"));
    QCOMPARE(app->edition_badge->text(), QStringLiteral("Professional Edition"));
    QCOMPARE(app->business_name_input->placeholderText(), QStringLiteral("Enter business name"));
    QCOMPARE(app->customer_phone_input->placeholderText(),
        QStringLiteral("Enter customer phone (e.g. 08012345678)"));
    QCOMPARE(app->currency_selector_input->count(), 7);
    QCOMPARE(app->currency_selector_input->currentText(), QStringLiteral("NGN - Nigerian Naira"));
    QCOMPARE(app->template_selector_input->currentText(), QStringLiteral("Classic Blue"));
    QCOMPARE(app->document_type_input->currentText(), QStringLiteral("Invoice"));
    // The expected date comes from the fixture's clock, which keeps the result independent of the
    // day the test runs.
    QCOMPARE(app->date_input->date(), fixture.clock->current.date());
    QCOMPARE(app->vat_percent_input->text(), QStringLiteral("0"));
    // No handler ran during the build, so the totals wait for the first edit.
    QVERIFY(app->subtotal_input->text().isEmpty());
    QVERIFY(app->vat_amount_input->text().isEmpty());
    QVERIFY(app->gross_total_input->text().isEmpty());
    QVERIFY(app->amount_words_input->toPlainText().isEmpty());
    QVERIFY(app->subtotal_input->isReadOnly());
    // Entry 0 is a prompt, not a customer, so saved customers can only start at index 1.
    QCOMPARE(app->customer_selector_input->itemText(0), QStringLiteral("Select saved customer"));
    QCOMPARE(app->logo_preview->text(), QStringLiteral("No Logo Uploaded"));
    QVERIFY(!app->show_payment_details_checkbox->isChecked());
    // Splitting at line breaks counts lines: five parts mean the placeholder holds four breaks.
    QCOMPARE(app->receipt_notes_input->placeholderText().split(QLatin1Char('\n')).size(), 5);
    // With no settings file present, the output folder is the "output" folder inside the default
    // data folder.
    QCOMPARE(app->output_folder_label->text(),
        QStringLiteral("Output Folder: ") + fixture.default_data_folder()
            + QStringLiteral("/output"));
    QCOMPARE(app->data_folder_label->text(),
        QStringLiteral("Data Folder: ") + fixture.default_data_folder());
    QCOMPARE(app->preview_business_name->text(), QStringLiteral("Business Name"));
    // Messages collect in the fixture's prompter, so an empty list shows that a plain start has
    // nothing to report.
    QVERIFY(fixture.prompter->messages.empty());
}

void WindowTest::grid_editing_and_selection()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    app->show();
    // Keyboard focus and cell positions are only dependable once the window is really on screen.
    // On failure QVERIFY leaves the test here, before the key and mouse events are sent.
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    QTableWidget *grid = app->items_table;

    QCOMPARE(grid->rowCount(), 8);
    QCOMPARE(grid->columnCount(), 4);
    for (int row = 0; row < 8; ++row)
        QCOMPARE(grid->rowHeight(row), 38);
    QCOMPARE(grid->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectItems);
    QVERIFY(!grid->verticalHeader()->isVisible());
    QCOMPARE(grid->horizontalHeaderItem(3)->text(), QStringLiteral("Amount"));

    // Typing on a selected cell does not start editing.
    grid->setFocus();
    grid->setCurrentCell(0, 1);
    QTest::keyClicks(grid, QStringLiteral("x"));
    // An open cell editor is a QLineEdit that holds the focus, so casting the focus widget tells
    // whether editing has begun.
    QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    // QTableWidget returns null for a cell that never received an item, so a missing item counts
    // as empty here.
    QVERIFY(!grid->item(0, 1) || grid->item(0, 1)->text().isEmpty());

    // F2 opens the editor, which is at least 30 px high.
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QVERIFY(editor->minimumHeight() >= 30);
    QVERIFY(editor->styleSheet().contains(QStringLiteral("2px solid #2563eb")));
    // Escape closes the editor without storing its text, so the clicks below meet a grid that is
    // not being edited.
    QTest::keyClick(editor, Qt::Key_Escape);

    // Only one cell can be selected at a time.
    const auto cell_centre = [grid](int row, int column) {
        // visualRect answers in viewport coordinates, which is why the clicks are sent to
        // grid->viewport() and not to the grid itself.
        return grid->visualRect(grid->model()->index(row, column)).center();
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell_centre(1, 0));
    // In an extended selection mode Control would add a cell and Shift would select a range. Here
    // each click must replace the previous selection, leaving one index after three clicks.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cell_centre(2, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell_centre(4, 3));
    QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 1);
}

// Toggles to dark and back, checking after each step that caption, window sheet, status colour and
// both settings files agree.
void WindowTest::theme_toggles_captions_and_settings()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    // This is the same file in the working folder that dark_settings_apply_from_first_showing
    // fills in advance to choose the theme at start.
    const QString bootstrap
        = QDir(fixture.work_path()).filePath(QStringLiteral("app_settings.json"));

    app->toggle_theme();
    QCOMPARE(app->current_theme, QStringLiteral("dark"));
    QCOMPARE(app->theme_toggle_btn->text(), QStringLiteral("\u2600 Light Mode"));
    QCOMPARE(app->styleSheet(), app->get_dark_theme());
    // The status text must survive the toggle; only its colour changes with the theme.
    QCOMPARE(app->status_label->text(), QStringLiteral("\u25CF Ready"));
    QVERIFY(app->status_label->styleSheet().contains(QStringLiteral("#4ade80")));
    // Both files must carry the new theme. The search text includes the blank after the colon, so
    // a change in the JSON layout fails here even when the value is right.
    for (const QString &file : { app->settings_file, bootstrap }) {
        QFile settings(file);
        QVERIFY2(settings.open(QIODevice::ReadOnly), qPrintable(file));
        QVERIFY(settings.readAll().contains("\"theme\": \"dark\""));
    }

    app->toggle_theme();
    QCOMPARE(app->current_theme, QStringLiteral("light"));
    QCOMPARE(app->theme_toggle_btn->text(), QStringLiteral("\U0001F319 Dark Mode"));
    QCOMPARE(app->styleSheet(), app->get_light_theme());
    QVERIFY(app->status_label->styleSheet().contains(QStringLiteral("#22c55e")));
    for (const QString &file : { app->settings_file, bootstrap }) {
        QFile settings(file);
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll().contains("\"theme\": \"light\""));
    }
    QVERIFY(fixture.prompter->messages.empty());
}

void WindowTest::dark_settings_apply_from_first_showing()
{
    AppFixture fixture;
    QFile bootstrap(QDir(fixture.work_path()).filePath(QStringLiteral("app_settings.json")));
    QVERIFY(bootstrap.open(QIODevice::WriteOnly));
    bootstrap.write("{\n    \"theme\": \"dark\"\n}");
    // Closing flushes the buffered text to disk; the window built next could otherwise find an
    // empty file.
    bootstrap.close();

    auto app = fixture.make_app();
    QCOMPARE(app->current_theme, QStringLiteral("dark"));
    QCOMPARE(app->theme_toggle_btn->text(), QStringLiteral("\u2600 Light Mode"));
    QCOMPARE(app->styleSheet(), app->get_dark_theme());
    // The preview notes carry a sheet of their own, so the stored theme has to reach single
    // widgets as well as the window sheet.
    QVERIFY(app->preview_notes->styleSheet().contains(QStringLiteral("#cbd5e1")));
}

// Compares generated sheets as exact text, so line breaks, indentation and the order of properties
// matter as much as the colours.
void WindowTest::window_sheets_follow_the_tables()
{
    const QString light = window_style_sheet(Theme::Light);
    const QString dark = window_style_sheet(Theme::Dark);
    QVERIFY(light.startsWith(QStringLiteral("QWidget {\n    background-color: #f3f6fb;\n")));
    QVERIFY(dark.startsWith(QStringLiteral("QWidget {\n    background-color: #0f172a;\n")));
    // A dash in the light column leaves the label colour to the QWidget rule.
    QVERIFY(light.contains(QStringLiteral("QLabel {\n    background: transparent;\n}\n")));
    QVERIFY(dark.contains(
        QStringLiteral("QLabel {\n    background: transparent;\n    color: #e5e7eb;\n}\n")));
    // indexOf finds the first match, so the general hover rule must come before the rule for the
    // named button. The trailing " {" keeps the search from matching that button's own hover rule.
    QVERIFY(light.indexOf(QStringLiteral("QPushButton:hover"))
        < light.indexOf(QStringLiteral("QPushButton#SecondaryButton {")));
    QVERIFY(light.endsWith(
        QStringLiteral("QFrame#UtilityBar {\n    background-color: #f8fbff;\n"
                       "    border: 1px solid #d9e3f0;\n    border-radius: 12px;\n}\n")));
    // A sheet without a selector applies to the widget that carries it. The support button below
    // needs selectors because it also styles the hover state.
    QCOMPARE(widget_style_sheet(ThemedWidget::StatusLabel, Theme::Light),
        QStringLiteral("color: #22c55e;\nfont-size: 12px;\nfont-weight: 700;\n"));
    QCOMPARE(widget_style_sheet(ThemedWidget::SupportButton, Theme::Dark),
        QStringLiteral(
            "QPushButton {\n    background-color: #15803d;\n    color: white;\n"
            "    font-weight: bold;\n    border-radius: 10px;\n    padding: 8px 14px;\n}\n"
            "QPushButton:hover {\n    background-color: #166534;\n}\n"));
    QVERIFY(!widget_style_sheet(ThemedWidget::PreviewBox, Theme::Light)
                 .contains(QStringLiteral("color: #f8fafc")));
}

// With no picture to load, the badge falls back to two letters. Its background colour must stay
// the same after a theme change.
void WindowTest::header_badge_without_icon()
{
    AppFixture fixture; // the working folder holds no pictures
    auto app = fixture.make_app();
    QCOMPARE(app->header_icon->text(), QStringLiteral("LD"));
    QVERIFY(app->header_icon->styleSheet().contains(QStringLiteral("#eef4ff")));
    QVERIFY(app->header_icon->styleSheet().contains(QStringLiteral("#153e96")));
    app->toggle_theme();
    QVERIFY(app->header_icon->styleSheet().contains(QStringLiteral("#eef4ff")));
}

// The rows describe fitting a picture into 1250 x 560 with its proportions kept, so the smaller of
// the two factors decides. For 2500 x 1000 they are 0.5 and 0.56, and 0.5 gives 1250 x 500; for
// the square, 0.56 beats 1.25 and gives 560 x 560.
void WindowTest::splash_scaling_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("wide, down") << QSize(2500, 1000) << QSize(1250, 500);
    QTest::newRow("square") << QSize(1000, 1000) << QSize(560, 560);
    // Small pictures grow as well: both factors are 2 here, so the box is filled exactly.
    QTest::newRow("small, up") << QSize(625, 280) << QSize(1250, 560);
    QTest::newRow("very wide") << QSize(2500, 500) << QSize(1250, 250);
}

void WindowTest::splash_scaling()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, shown);
    QPixmap pixmap(picture);
    // A new QPixmap has undefined contents, so it is filled before being scaled.
    pixmap.fill(Qt::darkBlue);
    AnimatedSplashScreen splash(scaled_splash_picture(pixmap));
    QCOMPARE(splash.size(), shown);
    // The same rectangle is expected for every row: the bar's position and size do not scale with
    // the picture.
    QCOMPARE(splash.progress->geometry(), QRect(110, 375, 140, 10));
    QVERIFY(!splash.progress->isTextVisible());
}

// Calls update_progress by hand instead of waiting for the timer, so the count is exact. The value
// climbs from 0 to 100 in 100 calls, call 101 resets it to 0 and call 102 shows 1, which makes a
// full cycle 101 calls long.
void WindowTest::splash_bar_cycle()
{
    AnimatedSplashScreen splash(QPixmap {});
    QCOMPARE(splash.size(), QSize(0, 0));
    QCOMPARE(splash.current_value, 0);
    for (int tick = 1; tick <= 100; ++tick)
        splash.update_progress();
    QCOMPARE(splash.progress->value(), 100);
    splash.update_progress();
    QCOMPARE(splash.current_value, 0);
    QCOMPARE(splash.progress->value(), 0);
    splash.update_progress();
    QCOMPARE(splash.progress->value(), 1);

    // Started last, and no event loop runs afterwards, so timer ticks cannot disturb the values
    // checked above.
    splash.start_animation();
    QCOMPARE(splash.timer->interval(), 18);
    QVERIFY(splash.timer->isActive());
}

void WindowTest::unwritable_folder_is_reported_once()
{
    AppFixture fixture;
    // A file where the output folder should be: the folder cannot be made.
    QFile blocker(QDir(fixture.work_path()).filePath(QStringLiteral("blocked")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QFile bootstrap(QDir(fixture.work_path()).filePath(QStringLiteral("app_settings.json")));
    QVERIFY(bootstrap.open(QIODevice::WriteOnly));
    // The configured folder lies one level below the blocking file, so the obstacle is a parent of
    // the path and not its last part.
    bootstrap.write(("{\n    \"output_folder\": \"" + blocker.fileName().toUtf8() + "/out\"\n}"));
    bootstrap.close();

    auto app = fixture.make_app();
    // The window must still be built; the failure is kept in this list, with one entry for the one
    // bad folder.
    QCOMPARE(app->startup_folder_problems.size(), 1);
    QVERIFY(
        app->startup_folder_problems.first().contains(QStringLiteral("is a file, not a folder")));
}

// Rows carry field names and not widget pointers, because the widgets exist only after the test
// body has built its window.
void WindowTest::pasted_rich_text_becomes_plain_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("Amount in Words") << QStringLiteral("amount_words_input");
    QTest::newRow("Receipt Notes / Terms") << QStringLiteral("receipt_notes_input");
}

// Pasted HTML is never parsed: a picture in it (here one that does not exist; a pipe or
// /dev/zero would hang or exhaust memory) is neither loaded nor left behind as U+FFFC.
void WindowTest::pasted_rich_text_becomes_plain()
{
    QFETCH(QString, field);
    AppFixture fixture;
    auto app = fixture.make_app();
    QTextEdit *edit = field == QLatin1String("amount_words_input") ? app->amount_words_input
                                                                   : app->receipt_notes_input;
    // Any text already in the field would end up in the comparison below.
    edit->clear();
    // The clipboard takes ownership of this object in setMimeData, so it must not be deleted here.
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>Paid</b> in full<img src=\"file://") + fixture.work_path()
        + QStringLiteral("/missing.png\">"));
    // Both forms are offered, as a browser does. A QTextEdit that accepts rich text would by
    // default prefer the HTML, so the outcome depends on how these fields handle a paste.
    mime->setText(QStringLiteral("Paid in full"));
    QApplication::clipboard()->setMimeData(mime);
    edit->setFocus();
    edit->paste();
    QCOMPARE(edit->toPlainText(), QStringLiteral("Paid in full"));
    QVERIFY(!edit->toPlainText().contains(QChar(0xFFFC)));
    // toHtml shows formatting that toPlainText hides, so an image tag or the bold weight from <b>
    // would surface here even if the plain text matched.
    QVERIFY(!edit->toHtml().contains(QStringLiteral("<img")));
    QVERIFY(!edit->toHtml().contains(QStringLiteral("font-weight:700")));
}

// This main creates a QApplication, which widgets and the clipboard require. The .moc include
// below is needed because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(WindowTest)
#include "test_window.moc"
