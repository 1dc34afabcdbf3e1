/*
 * Sends wheel, key and edit events to the application window and checks how its fields and buttons
 * react. Each test takes its cases from the matching _data function and builds a new window for
 * each row. Where a row names a field in plain words, field_named turns the name into a widget of
 * that window. Keyboard focus needs an active window, so the tests show the window and wait until
 * it is active before they move the focus.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>

#include "app/receipt_app.h"
#include "support_fixture.h"

namespace {

// What a field shows, whatever kind of field it is.
QString shown(QWidget *field)
{
    if (auto *combo = qobject_cast<QComboBox *>(field))
        return combo->currentText();
    if (auto *date = qobject_cast<QDateEdit *>(field))
        return date->date().toString(Qt::ISODate);
    // Any other kind of field gives the same null text before and after a wheel turn, so a row
    // naming one fails at the check that the wheel changed it.
    return {};
}

// One notch of a mouse wheel turned down over the middle of the field.
bool turn_wheel_over(QWidget *field)
{
    const QPointF middle = QRectF(field->rect()).center();
    // Wheel angles count in eighths of a degree, so -120 is 15 degrees toward the user.
    QWheelEvent wheel(middle, field->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers at once and leaves the event with the caller, so it can live on the stack
    // and be asked afterwards whether the field took it.
    QApplication::sendEvent(field, &wheel);
    return wheel.isAccepted();
}

QWidget *field_named(ReceiptApp &app, const QString &name)
{
    // Built anew at each call, as the pointers belong to the window passed in. The business name
    // field has no entry; tab_moves_on takes it from the window itself.
    const std::pair<const char *, QWidget *> fields[] = {
        { "currency", app.currency_selector_input },
        { "template", app.template_selector_input },
        { "document type", app.document_type_input },
        { "saved customers", app.customer_selector_input },
        { "date", app.date_input },
        { "amount in words", app.amount_words_input },
        { "notes", app.receipt_notes_input },
        { "account name", app.account_name_input },
        { "business header line", app.business_header_line_input },
        { "save profile", app.save_profile_btn },
        { "load profile", app.load_profile_btn },
        { "customer search", app.customer_search_input },
        { "items", app.items_table },
        { "choose output folder", app.choose_output_folder_btn },
        { "payment check box", app.show_payment_details_checkbox },
        { "upload logo", app.upload_logo_btn },
        { "gross total", app.gross_total_input },
        { "whatsapp", app.whatsapp_btn },
        { "theme", app.theme_toggle_btn },
        { "open output folder", app.open_folder_btn },
        { "generate", app.generate_btn },
        { "history", app.history_btn },
        { "open document", app.open_document_btn },
        { "clear", app.clear_btn },
    };
    for (const auto &[field_name, field] : fields) {
        if (name == QLatin1String(field_name))
            return field;
    }
    return nullptr;
}

void focus_on(ReceiptApp &app, QWidget *field)
{
    // A widget gains the focus only in the active window, so activation comes first.
    // OtherFocusReason avoids what a field does when reached by Tab, such as a line edit selecting
    // its text.
    app.activateWindow();
    field->setFocus(Qt::OtherFocusReason);
}

} // namespace

class InputBehaviourTest : public QObject {
    Q_OBJECT

private slots:
    void wheel_changes_only_a_focused_field_data();
    void wheel_changes_only_a_focused_field();
    void tab_moves_on_data();
    void tab_moves_on();
    void enter_presses_the_focused_button_data();
    void enter_presses_the_focused_button();
    void cell_editor_shows_its_whole_text_data();
    void cell_editor_shows_its_whole_text();
};

void InputBehaviourTest::wheel_changes_only_a_focused_field_data()
{
    QTest::addColumn<QString>("field_name");
    for (const char *field : { "currency", "template", "document type", "saved customers", "date" })
        QTest::newRow(field) << QString::fromLatin1(field);
}

void InputBehaviourTest::wheel_changes_only_a_focused_field()
{
    QFETCH(QString, field_name);
    AppFixture fixture;
    // Written before the window is made, so that the saved customers box has an entry the wheel
    // can step to.
    write_file_bytes(fixture.default_data_folder() + QStringLiteral("/saved_customers.json"),
        R"([{"name": "Ada Okafor", "phone": "08012345678"}])");
    auto app = fixture.make_app();
    app->show();
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    QWidget *field = field_named(*app, field_name);
    QVERIFY(field);
    const QString before = shown(field);
    // A wheel turned over the field never gives it focus (as WheelFocus would).
    QCOMPARE(field->focusPolicy(), Qt::StrongFocus);

    // Not focused: the field stays as it is and leaves the wheel to the form.
    focus_on(*app, app->business_name_input);
    // Makes sure this is the unfocused case; the window could have given the field the focus when
    // it was shown.
    QVERIFY(!field->hasFocus());
    QVERIFY2(!turn_wheel_over(field), "the wheel did not go on to the form");
    QCOMPARE(shown(field), before);
    QVERIFY(!field->hasFocus());

    // Focused: the wheel steps the field.
    focus_on(*app, field);
    QVERIFY(field->hasFocus());
    // A downward turn takes a combo box to its next entry and a date one step back, so the field
    // must not already stand at the end of its range.
    turn_wheel_over(field);
    QVERIFY2(shown(field) != before, qPrintable(shown(field)));
}

void InputBehaviourTest::tab_moves_on_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    const auto row = [](const char *from, const char *to) {
        QTest::newRow(
            qPrintable(QString::fromLatin1(from) + QStringLiteral(" > ") + QLatin1String(to)))
            << QString::fromLatin1(from) << QString::fromLatin1(to);
    };
    // Out of each text box, then down the left column and on to the right.
    row("amount in words", "account name");
    row("notes", "payment check box");
    row("theme", "business name");
    row("business header line", "currency");
    row("template", "save profile");
    row("load profile", "customer search");
    row("payment check box", "upload logo");
    row("upload logo", "items");
    row("gross total", "generate");
    row("whatsapp", "choose output folder");
    row("history", "open document");
    row("open document", "clear");
}

// Checks one step of the Tab order per row. The start field is focused directly, so rows do not
// build on each other, even where one ends at the field from which the next starts.
void InputBehaviourTest::tab_moves_on()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    AppFixture fixture;
    auto app = fixture.make_app();
    app->show();
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    QWidget *start = field_named(*app, from);
    QWidget *next
        = to == QLatin1String("business name") ? app->business_name_input : field_named(*app, to);
    QVERIFY(start && next);

    focus_on(*app, start);
    QVERIFY(start->hasFocus());
    QTest::keyClick(start, Qt::Key_Tab);
    QVERIFY2(next->hasFocus(),
        QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                    : "none");
    // A QTextEdit by default takes Tab as text; this checks that the key moved the focus without
    // also leaving a tab character behind.
    if (auto *text_box = qobject_cast<QTextEdit *>(start))
        QVERIFY(!text_box->toPlainText().contains(QLatin1Char('\t')));
}

void InputBehaviourTest::enter_presses_the_focused_button_data()
{
    QTest::addColumn<QString>("button_name");
    QTest::addColumn<int>("key");
    QTest::newRow("Return on the theme button") << QStringLiteral("theme") << int(Qt::Key_Return);
    // Return and the keypad's Enter are different key codes, so a handler that knows only one
    // would miss the other.
    QTest::newRow("keypad Enter on Open Output Folder")
        << QStringLiteral("open output folder") << int(Qt::Key_Enter);
    QTest::newRow("Return on Generate Receipt")
        << QStringLiteral("generate") << int(Qt::Key_Return);
}

void InputBehaviourTest::enter_presses_the_focused_button()
{
    QFETCH(QString, button_name);
    QFETCH(int, key);
    AppFixture fixture;
    auto app = fixture.make_app();
    app->show();
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    auto *button = qobject_cast<QPushButton *>(field_named(*app, button_name));
    QVERIFY(button);
    QSignalSpy pressed(button, &QPushButton::clicked);

    focus_on(*app, button);
    QTest::keyClick(button, Qt::Key(key));
    // Press and release together must click once: 0 means the key was ignored, 2 that it was
    // handled twice.
    QCOMPARE(pressed.count(), 1);
}

void InputBehaviourTest::cell_editor_shows_its_whole_text_data()
{
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("rate");
    // Columns 0, 2 and 3 hold quantity, rate and amount. The test fills only the first two; the
    // window works out the amount.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("Qty") << QStringLiteral("3,000") << QStringLiteral("1") << 0
                         << QStringLiteral("3,000");
    QTest::newRow("Rate") << QStringLiteral("1") << QStringLiteral("3,000.00") << 2
                          << QStringLiteral("3,000.00");
    QTest::newRow("Amount") << QStringLiteral("1") << QStringLiteral("3,000.00") << 3
                            << QStringLiteral("3,000.00");
    QTest::newRow("Amount, millions") << QStringLiteral("1,000") << QStringLiteral("1,234.56") << 3
                                      << QStringLiteral("1,234,560.00");
}

void InputBehaviourTest::cell_editor_shows_its_whole_text()
{
    QFETCH(QString, qty);
    QFETCH(QString, rate);
    QFETCH(int, column);
    QFETCH(QString, text);
    AppFixture fixture;
    auto app = fixture.make_app();
    app->show();
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    QTableWidget *grid = app->items_table;
    grid->setItem(0, 0, new QTableWidgetItem(qty));
    grid->setItem(0, 2, new QTableWidgetItem(rate));
    // No events are processed after setItem, so the window has to work out the amount while
    // setItem runs.
    QCOMPARE(grid->item(0, column)->text(), text);

    grid->setFocus();
    grid->setCurrentCell(0, column);
    grid->editItem(grid->item(0, column));
    // The editor takes the focus when it opens, which is how it is found; the cast gives null if
    // editing did not start.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), text);
    QVERIFY(
        editor->geometry().left() >= 0 && editor->geometry().right() < grid->viewport()->width());

    // The dark ink of the text, drawn with the cursor at its end, spans the whole text: a text
    // cut at either side loses at least half a digit.
    editor->deselect();
    // Opening an editor may select its text, and selected text is drawn in other colours than the
    // ink searched for below. Passing false moves the cursor without selecting again.
    editor->end(false);
    const QImage drawn = editor->grab().toImage();
    // Start values for an empty search: with no dark pixel in 60 columns the span comes to -1 - 60
    // + 1 = -60 and the check fails.
    int first = drawn.width();
    int last = -1;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            if (pixel.red() < 140 && pixel.green() < 140 && pixel.blue() < 140) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    const QFontMetrics metrics = editor->fontMetrics();
    // Half a digit is allowed for the blank space at the outer sides of the first and last digit.
    // With a text of 60 px and a digit of 8 px, the ink has to span 60 - 4 = 56 px.
    const int needed
        = metrics.horizontalAdvance(text) - metrics.horizontalAdvance(QLatin1Char('3')) / 2;
    QVERIFY2(last - first + 1 >= needed,
        qPrintable(QStringLiteral("ink %1 px of %2 px, editor %3 px")
                       .arg(last - first + 1)
                       .arg(metrics.horizontalAdvance(text))
                       .arg(editor->width())));
}

QTEST_MAIN(InputBehaviourTest)
#include "test_input_behaviour.moc"
