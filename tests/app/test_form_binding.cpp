// The binding between the window's fields and the form value.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include "app/form_binding.h"
#include "app/receipt_app.h"
#include "support_fixture.h"

namespace {

// Every field different from a new window's, with blanks kept where the user typed them.
ReceiptForm every_field_filled(const QString &logo)
{
    ReceiptForm form;
    form.business
        = { QStringLiteral(" Ade Stores "), QStringLiteral("Quality"), QStringLiteral("1 Broad St"),
              QStringLiteral("a@b.ng"), QStringLiteral("0803"), QStringLiteral("TIN-1"),
              QStringLiteral("RC 1"), QStringLiteral("ade.ng"), QStringLiteral("Fabrics") };
    form.customer = { QStringLiteral("mary "), QStringLiteral("0805") };
    form.header
        = { QStringLiteral("Sales Receipt"), QStringLiteral("SAL-0042"), QDate(2024, 12, 24) };
    // The finished form is compared whole with what read_form returns, so the list has a row for
    // each row of the window's table, blank ones included.
    form.items.assign(8, ItemRow {});
    form.items[0] = { QStringLiteral("2"), QStringLiteral("Rice"), QStringLiteral("1500"),
        QStringLiteral("3,000.00") };
    // Row 6 holds only a description and follows five blank rows, so a reader that closed gaps or
    // dropped rows without an amount would fail the comparison.
    form.items[6] = { QString(), QStringLiteral("Note row"), QString(), QString() };
    // The figures agree with row 0: 5 percent of 3,000.00 is 150.00, which makes 3,150.00.
    form.totals = { QStringLiteral("5"), QStringLiteral("3,000.00"), QStringLiteral("150.00"),
        QStringLiteral("3,150.00"), QStringLiteral("Three Thousand One Hundred and Fifty") };
    form.payment = { true, QStringLiteral("Ade"), QStringLiteral("0123"), QStringLiteral("GTB") };
    form.notes = QStringLiteral("No refunds.\nThanks");
    form.template_name = QStringLiteral("Premium Corporate");
    form.currency_name = QStringLiteral("USD - US Dollar");
    form.logo_path = logo;
    return form;
}

} // namespace

// Each test builds its own fixture and window, so no field text passes from one to the next. They
// push a form in with show_form and take it out with read_form, so one comparison of two
// ReceiptForm values covers all fields.
class TestFormBinding : public QObject {
    Q_OBJECT

private slots:
    void shown_form_reads_back_whole();
    void missing_logo_is_dropped_when_shown();
    void cleared_form_reads_as_empty();
};

void TestFormBinding::shown_form_reads_back_whole()
{
    AppFixture f;
    auto app = f.make_app();
    const QString logo = f.work_path() + QStringLiteral("/logo.png");
    // The logo must be a real picture on disk before show_form runs, because a path without a file
    // is dropped.
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(logo));

    const ReceiptForm form = every_field_filled(logo);
    show_form(*app, form);
    QCOMPARE(read_form(*app), form);
    // Shown as written, not recomputed from the rows.
    QCOMPARE(app->gross_total_input->text(), QStringLiteral("3,150.00"));
    // The field keeps "mary " with its blank, while the preview label shows it trimmed but with
    // its case unchanged.
    QCOMPARE(app->preview_customer->text(), QStringLiteral("Customer: mary"));
    QVERIFY(!app->logo_preview->pixmap().isNull());
}

void TestFormBinding::missing_logo_is_dropped_when_shown()
{
    AppFixture f;
    auto app = f.make_app();
    show_form(*app, every_field_filled(f.work_path() + QStringLiteral("/gone.png")));
    QVERIFY(app->logo_path.isEmpty());
    QCOMPARE(app->logo_preview->text(), QStringLiteral("No Logo Uploaded"));
}

void TestFormBinding::cleared_form_reads_as_empty()
{
    AppFixture f;
    auto app = f.make_app();
    // Read before anything is shown, this is the baseline that the cleared form must match.
    const ReceiptForm fresh = read_form(*app);
    show_form(*app, every_field_filled(QString()));
    // The date comes from the fixture's clock, so it can equal the date in the baseline whatever
    // day the test runs.
    clear_form_fields(*app, f.clock->now().date());
    ReceiptForm cleared = read_form(*app);
    // Clearing leaves the words of the zero total and keeps a few of the business details.
    QCOMPARE(cleared.business.tin, QStringLiteral("TIN-1"));
    QCOMPARE(cleared.business.cac_number, QStringLiteral("RC 1"));
    QCOMPARE(cleared.business.website, QStringLiteral("ade.ng"));
    cleared.business.tin = cleared.business.cac_number = cleared.business.website = QString();
    // The fields that may differ after clearing are levelled here, so the last comparison covers
    // all the others at once.
    cleared.totals.amount_in_words = fresh.totals.amount_in_words;
    cleared.totals.subtotal = fresh.totals.subtotal;
    cleared.totals.vat_amount = fresh.totals.vat_amount;
    cleared.totals.gross_total = fresh.totals.gross_total;
    QCOMPARE(cleared, fresh);
}

QTEST_MAIN(TestFormBinding)
#include "test_form_binding.moc"
