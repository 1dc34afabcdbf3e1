/*
 * Drives the receipt form as a user would and checks what it works out: row amounts, subtotal,
 * VAT, gross total, the amount in words, the cleared form and the document numbers. Each test
 * builds a fresh app from the fixture, changes cells or fields, and reads the result back from the
 * widgets, from collect_items() or from the counter files. The fixture's prompter records
 * messages, so a test can also show that none appeared. Grid columns are 0 quantity, 1
 * description, 2 rate and 3 amount, with rows counted from 0.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include "app/receipt_app.h"
#include "support_fixture.h"

namespace {

// A cell that was never filled has no item at all, so null is normal here. It reads as empty text,
// the same as an item whose text is blank.
QString cell(const ReceiptApp &app, int row, int column)
{
    const QTableWidgetItem *item = app.items_table->item(row, column);
    return item ? item->text() : QString();
}

// Puts a text into a cell the way a committed edit does: the grid notifies the change.
void commit(ReceiptApp &app, int row, int column, const QString &text)
{
    // Reusing the item keeps its flags and formatting. A new one is made by the app's own
    // create_table_item, and the table owns it after setItem.
    if (QTableWidgetItem *item = app.items_table->item(row, column))
        item->setText(text);
    else
        app.items_table->setItem(row, column, app.create_table_item(text));
}

// The point is in viewport coordinates, so mouse events must be sent to the grid's viewport and
// not to the grid.
QPoint cell_centre(const ReceiptApp &app, int row, int column)
{
    return app.items_table->visualRect(app.items_table->model()->index(row, column)).center();
}

// The marker "<missing>" keeps a file that cannot be opened apart from one that is empty, and
// shows up in the failure text of a comparison.
QByteArray file_content(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// The tests share no state: the app and its fixture are local to each slot and to each data row.
class TotalsTest : public QObject {
    Q_OBJECT

private slots:
    void typing_into_the_grid_updates_amounts_totals_and_words();
    void grid_rules();
    void clear_form_final_state_data();
    void clear_form_final_state();
    void next_invoice_number_counts_per_type();
    void unreadable_counter_is_reported_and_kept();
};

void TotalsTest::typing_into_the_grid_updates_amounts_totals_and_words()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    app->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    QTableWidget *grid = app->items_table;
    grid->setFocus();

    // Opens the cell's editor (double-click or F2), types the text and commits it with Enter.
    const auto type_into = [&](int row, int column, const QString &text, bool by_double_click) {
        // The current cell is set first because F2 opens the editor of the current cell, wherever
        // the mouse is.
        grid->setCurrentCell(row, column);
        if (by_double_click) {
            const QPoint centre = cell_centre(*app, row, column);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
        } else {
            QTest::keyClick(grid, Qt::Key_F2);
        }
        const QModelIndex index = grid->model()->index(row, column);
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(index));
        // The editor must be open and hold the focus before any key is sent; otherwise the text
        // would not arrive as a user's typing does.
        QVERIFY(editor);
        QCOMPARE(QApplication::focusWidget(), editor);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!grid->indexWidget(index)); // the editor commits and closes from the event loop
        QCOMPARE(cell(*app, row, column), text);
    };

    type_into(0, 0, QStringLiteral("2"), true);
    QVERIFY(cell(*app, 0, 3).isEmpty()); // no rate yet: no amount
    QCOMPARE(app->subtotal_input->text(), QStringLiteral("0.00"));
    QCOMPARE(app->amount_words_input->toPlainText(), QStringLiteral("Zero Naira Only"));

    // The thousands comma is accepted in a rate: 2 x 1,500 gives 3,000.00. The amount appears once
    // both quantity and rate are there.
    type_into(0, 2, QStringLiteral("1,500"), false);
    QCOMPARE(cell(*app, 0, 3), QStringLiteral("3,000.00"));
    type_into(1, 1, QStringLiteral("Pens"), true);
    type_into(1, 0, QStringLiteral("3"), false);
    // 3 x 0.333 is 0.999, shown as 1.00 with two decimals, and the subtotal becomes 3,001.00.
    type_into(1, 2, QStringLiteral("0.333"), true);
    QCOMPARE(cell(*app, 1, 3), QStringLiteral("1.00"));
    QCOMPARE(app->subtotal_input->text(), QStringLiteral("3,001.00"));

    app->vat_percent_input->setFocus();
    // Selecting the old text first makes the typed digits replace it. No Enter follows, so the
    // totals below have to follow the typing itself.
    app->vat_percent_input->selectAll();
    QTest::keyClicks(app->vat_percent_input, QStringLiteral("7.5"));
    QCOMPARE(app->vat_percent_input->text(), QStringLiteral("7.5"));
    QCOMPARE(app->subtotal_input->text(), QStringLiteral("3,001.00"));
    // 7.5% of 3,001.00 is 225.075, and 225.07 is expected, not 225.08. The gross total agrees with
    // the figures shown: 3,001.00 + 225.07 = 3,226.07, hence seven kobo in the words.
    QCOMPARE(app->vat_amount_input->text(), QStringLiteral("225.07"));
    QCOMPARE(app->gross_total_input->text(), QStringLiteral("3,226.07"));
    QCOMPARE(app->amount_words_input->toPlainText(),
        QStringLiteral("Three Thousand Two Hundred Twenty-Six Naira, Seven Kobo Only"));

    // The amount cell the handler made is an ordinary editable cell.
    QVERIFY(grid->item(0, 3)->flags() & Qt::ItemIsEditable);
    QVERIFY(grid->item(0, 3)->flags() & Qt::ItemIsSelectable);

    // A change of currency rewrites the words at once.
    app->currency_selector_input->setCurrentText(QStringLiteral("USD - US Dollar"));
    // The currency names are put in as they are, with no plural for the main unit: "Dollar" stays
    // singular after 3,226.
    QCOMPARE(app->amount_words_input->toPlainText(),
        QStringLiteral("Three Thousand Two Hundred Twenty-Six Dollar, Seven Cents Only"));
    QCOMPARE(app->get_currency_symbol(), QStringLiteral("$"));
    QCOMPARE(app->get_currency_minor_symbol(), QStringLiteral("c"));

    // Two of the eight rows hold something, so two records come back. The rate keeps its typed
    // form "1,500", while the amount is the formatted text from the grid.
    const std::vector<ItemRow> rows = app->collect_items();
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[0],
        (ItemRow {
            QStringLiteral("2"), QString(), QStringLiteral("1,500"), QStringLiteral("3,000.00") }));
    QCOMPARE(rows[1].desc, QStringLiteral("Pens"));
    QVERIFY(fixture.prompter->messages.empty());
}

void TotalsTest::grid_rules()
{
    AppFixture fixture;
    auto app = fixture.make_app();

    commit(*app, 2, 0, QStringLiteral("abc"));
    commit(*app, 2, 2, QStringLiteral("5"));
    // Text that is no number counts as zero, so the amount is 0.00. That differs from a blank
    // quantity or rate, which leaves the amount empty.
    QCOMPARE(cell(*app, 2, 3), QStringLiteral("0.00"));

    // An amount typed by hand counts until the row's quantity or rate changes.
    commit(*app, 4, 3, QStringLiteral("1,000"));
    QCOMPARE(app->subtotal_input->text(), QStringLiteral("1,000.00"));
    commit(*app, 4, 1, QStringLiteral("Delivery"));
    // A change of description must not touch the amount: it keeps even its typed form, without the
    // ".00".
    QCOMPARE(cell(*app, 4, 3), QStringLiteral("1,000"));
    commit(*app, 4, 0, QStringLiteral("2"));
    // The new quantity triggers the calculation, and with no rate in the row the typed amount is
    // removed and drops out of the subtotal.
    QVERIFY(cell(*app, 4, 3).isEmpty());
    QCOMPARE(app->subtotal_input->text(), QStringLiteral("0.00"));

    // A discount row below zero gives words beginning with Minus; words typed by hand are
    // overwritten by the next update.
    commit(*app, 4, 2, QStringLiteral("-600.5"));
    QCOMPARE(cell(*app, 4, 3), QStringLiteral("-1,201.00"));
    app->amount_words_input->setPlainText(QStringLiteral("typed by hand"));
    app->vat_percent_input->setText(QStringLiteral("-5"));
    // A negative percentage of a negative subtotal is positive: -5% of -1,201.00 is 60.05, so the
    // gross total is -1,201.00 + 60.05 = -1,140.95.
    QCOMPARE(app->vat_amount_input->text(), QStringLiteral("60.05"));
    QCOMPARE(app->gross_total_input->text(), QStringLiteral("-1,140.95"));
    QCOMPARE(app->amount_words_input->toPlainText(),
        QStringLiteral("Minus One Thousand One Hundred Forty Naira, Ninety-Five Kobo Only"));

    // A product too large for a double: the totals show inf and nan, the words stay empty, and
    // the form recovers as soon as the row is mended.
    commit(*app, 6, 0, QStringLiteral("1e200"));
    commit(*app, 6, 2, QStringLiteral("1e200"));
    // 1e200 x 1e200 would be 1e400, beyond the largest double of about 1.8e308, and becomes
    // infinity. VAT at -5% turns it into -inf, and inf plus -inf is nan, for which no words exist.
    QCOMPARE(cell(*app, 6, 3), QStringLiteral("inf"));
    QCOMPARE(app->subtotal_input->text(), QStringLiteral("inf"));
    QCOMPARE(app->vat_amount_input->text(), QStringLiteral("-inf"));
    QCOMPARE(app->gross_total_input->text(), QStringLiteral("nan"));
    QVERIFY(app->amount_words_input->toPlainText().isEmpty());
    // Blanking the rate empties the row's amount, so the infinity leaves the sum and the earlier
    // total of -1,140.95 returns.
    commit(*app, 6, 2, QString());
    QCOMPARE(app->gross_total_input->text(), QStringLiteral("-1,140.95"));

    // Rows two and five only: two records, in grid order, empty rows leaving no gap.
    app->items_table->clearContents();
    commit(*app, 1, 1, QStringLiteral(" second "));
    commit(*app, 4, 3, QStringLiteral("9"));
    const std::vector<ItemRow> rows = app->collect_items();
    QCOMPARE(rows.size(), size_t(2));
    // The spaces around the typed text are gone, so collect_items trims. The second record shows
    // that an amount alone is enough for a row to count.
    QCOMPARE(rows[0].desc, QStringLiteral("second"));
    QCOMPARE(rows[1].amount, QStringLiteral("9"));
}

// The words left after clearing depend on whether the VAT text changes. "7.5" and "0.0" both
// differ from "0" as text, so the reset sets off an update that writes the zero words. A field
// already at "0" emits no change, and the words stay empty.
void TotalsTest::clear_form_final_state_data()
{
    QTest::addColumn<QString>("vat_before");
    QTest::addColumn<QString>("words_after");
    QTest::newRow("VAT 7.5") << "7.5"
                             << "Zero Naira Only";
    QTest::newRow("VAT 0.0") << "0.0"
                             << "Zero Naira Only";
    QTest::newRow("VAT already 0") << "0"
                                   << "";
}

void TotalsTest::clear_form_final_state()
{
    QFETCH(QString, vat_before);
    QFETCH(QString, words_after);
    AppFixture fixture;
    auto app = fixture.make_app();

    const auto fill
        = [](QLineEdit *field, const char *text) { field->setText(QString::fromUtf8(text)); };
    fill(app->business_name_input, "Ade Stores");
    fill(app->tagline_input, "Quality first");
    fill(app->address_input, "1 Broad St");
    fill(app->email_input, "ade@example.com");
    fill(app->phone_input, "0800");
    fill(app->business_header_line_input, "Provisions");
    fill(app->tin_input, "TIN-1");
    fill(app->cac_input, "RC-2");
    fill(app->website_input, "ade.example");
    fill(app->customer_name_input, "Ada");
    fill(app->customer_phone_input, "0801");
    fill(app->invoice_number_input, "INV-0009");
    fill(app->account_name_input, "Ade Stores");
    fill(app->account_number_input, "0123456789");
    fill(app->bank_name_input, "Bank");
    app->receipt_notes_input->setPlainText(QStringLiteral("No refunds"));
    app->show_payment_details_checkbox->setChecked(true);
    // The date, template, type and currency are set to values other than the ones expected after
    // clearing, so that a reset that does nothing cannot pass.
    app->date_input->setDate(QDate(2020, 5, 6));
    app->template_selector_input->setCurrentText(QStringLiteral("Premium Corporate"));
    app->document_type_input->setCurrentText(QStringLiteral("Sales Receipt"));
    app->currency_selector_input->setCurrentText(QStringLiteral("ZAR - South African Rand"));
    QPixmap logo(20, 20);
    logo.fill(Qt::red);
    app->logo_preview->setPixmap(logo);
    app->logo_path = QDir(fixture.work_path()).filePath(QStringLiteral("logo.png"));
    // The logo and output paths are plain strings here; no file is written by this test. The
    // picture and its path are separate state, and clearing has to drop both.
    app->last_generated_image_path = QStringLiteral("/somewhere/receipt.png");
    app->last_generated_pdf_path = QStringLiteral("/somewhere/receipt.pdf");
    // Fills the whole grid: quantities 1 to 8 at a rate of 100 add up to 3,600. With VAT at 7.5
    // the gross total is then 3,870.
    for (int row = 0; row < 8; ++row) {
        commit(*app, row, 0, QString::number(row + 1));
        commit(*app, row, 1, QStringLiteral("Item"));
        commit(*app, row, 2, QStringLiteral("100"));
    }
    app->vat_percent_input->setText(vat_before);
    // Proves there is a total to clear; without it the check for an empty field further down would
    // say nothing.
    QVERIFY(!app->gross_total_input->text().isEmpty());
    // Drops any message from the filling, so the count of one at the end belongs to clear_form
    // alone.
    fixture.prompter->clear();

    app->clear_form();

    // The calculated fields must be blank as well, not "0.00". A failure prints the field's
    // placeholder to show which one it was.
    for (QLineEdit *field : { app->business_name_input, app->tagline_input, app->address_input,
             app->email_input, app->phone_input, app->business_header_line_input,
             app->customer_name_input, app->customer_phone_input, app->invoice_number_input,
             app->account_name_input, app->account_number_input, app->bank_name_input,
             app->subtotal_input, app->vat_amount_input, app->gross_total_input })
        QVERIFY2(field->text().isEmpty(), qPrintable(field->placeholderText()));
    QVERIFY(app->receipt_notes_input->toPlainText().isEmpty());
    QCOMPARE(app->amount_words_input->toPlainText(), words_after);
    QCOMPARE(app->vat_percent_input->text(), QStringLiteral("0"));
    // Clearing empties the cells but keeps the eight rows, so the form can be filled again
    // straight away.
    QCOMPARE(app->items_table->rowCount(), 8);
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 4; ++column)
            QVERIFY(cell(*app, row, column).isEmpty());
    }
    QVERIFY(app->collect_items().empty());
    QCOMPARE(app->template_selector_input->currentText(), QStringLiteral("Classic Blue"));
    QCOMPARE(app->currency_selector_input->currentText(), QStringLiteral("NGN - Nigerian Naira"));
    QCOMPARE(app->document_type_input->currentText(), QStringLiteral("Invoice"));
    QCOMPARE(app->customer_selector_input->currentIndex(), 0);
    QVERIFY(!app->show_payment_details_checkbox->isChecked());
    // Today's date is taken from the fixture's clock, which keeps the result independent of the
    // day the test runs.
    QCOMPARE(app->date_input->date(), fixture.clock->current.date());
    QVERIFY(app->logo_preview->pixmap().isNull());
    QCOMPARE(app->logo_preview->text(), QStringLiteral("No Logo Uploaded"));
    QVERIFY(app->logo_path.isEmpty());
    QVERIFY(app->last_generated_image_path.isEmpty());
    QVERIFY(app->last_generated_pdf_path.isEmpty());
    QCOMPARE(app->preview_business_name->text(), QStringLiteral("Business Name"));

    // Deliberately kept.
    QCOMPARE(app->tin_input->text(), QStringLiteral("TIN-1"));
    QCOMPARE(app->cac_input->text(), QStringLiteral("RC-2"));
    QCOMPARE(app->website_input->text(), QStringLiteral("ade.example"));

    QCOMPARE(fixture.prompter->messages.size(), size_t(1));
    QCOMPARE(fixture.prompter->last().kind, QStringLiteral("information"));
    QCOMPARE(fixture.prompter->last().title, QStringLiteral("Cleared"));
    QCOMPARE(fixture.prompter->last().text, QStringLiteral("Form has been cleared."));
}

void TotalsTest::next_invoice_number_counts_per_type()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    // The document type must be selected before the number is drawn, since it decides both the
    // prefix and the counter file.
    const auto draw = [&](const char *type) {
        app->document_type_input->setCurrentText(QString::fromUtf8(type));
        return app->get_next_invoice_number();
    };
    QCOMPARE(draw("Invoice"), std::optional<QString>(QStringLiteral("INV-0001")));
    QCOMPARE(draw("Receipt"), std::optional<QString>(QStringLiteral("REC-0001")));
    QCOMPARE(draw("Invoice"), std::optional<QString>(QStringLiteral("INV-0002")));
    const QDir data(app->data_folder);
    // The file holds the next number to give out, not the last one used: after INV-0001 and
    // INV-0002 it reads 3, and after a single receipt 2.
    QCOMPARE(file_content(data.filePath(QStringLiteral("inv_counter.txt"))), QByteArray("3"));
    QCOMPARE(file_content(data.filePath(QStringLiteral("rec_counter.txt"))), QByteArray("2"));
    QVERIFY(fixture.prompter->messages.empty());
}

void TotalsTest::unreadable_counter_is_reported_and_kept()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    app->document_type_input->setCurrentText(QStringLiteral("Proforma Invoice"));
    const QString path = QDir(app->data_folder).filePath(QStringLiteral("pro_counter.txt"));
    {
        // The inner block closes the file, so its content is on disk before the app reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Starts with digits on purpose: a lenient reader would take 12 and carry on. The whole
        // content has to be a number.
        file.write("12 and a note");
    }
    // No number is returned, and the caller can tell this from a valid one by the empty optional.
    // The user gets one critical message naming the file and quoting its content.
    QCOMPARE(app->get_next_invoice_number(), std::nullopt);
    QCOMPARE(fixture.prompter->messages.size(), size_t(1));
    const auto message = fixture.prompter->last();
    QCOMPARE(message.kind, QStringLiteral("critical"));
    QCOMPARE(message.title, QStringLiteral("Document Number Error"));
    QVERIFY2(message.text.contains(QDir::toNativeSeparators(path)), qPrintable(message.text));
    QVERIFY(message.text.contains(QStringLiteral("\"12 and a note\"")));
    // The content must survive unchanged, because writing a fresh counter over it would lose the
    // old position and could give out numbers twice.
    QCOMPARE(file_content(path), QByteArray("12 and a note"));
}

// Creates the QApplication before the first test, which the widgets and the simulated key and
// mouse events depend on.
QTEST_MAIN(TotalsTest)
#include "test_totals.moc"
