/*
 * Checks that the themes' texts stand out from their backgrounds, that the window sheets match the
 * built-in resources, and that the payment check box is visible ticked and unticked. Colours are
 * mostly read out of style sheet text by sheet_colour, not from painted pixels; only the check box
 * test grabs an image and counts pixels. The _data slots run first and fill the table whose rows
 * their namesake slots fetch one at a time. For the contrast rows the app lives just while the
 * table is built, and the colours are copied into it as values.
 */
#include <QAbstractItemDelegate>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTest>
#include <QTextCharFormat>

#include "app/contrast.h"
#include "app/receipt_app.h"
#include "app/theme_sheets.h"
#include "support_fixture.h"

namespace {

// Must match the grouped selector in the sheet character for character, spaces and order included,
// because sheet_colour compares the whole text before the brace and does not split selector lists.
constexpr const char *kInputs = "QLineEdit, QDateEdit, QTextEdit, QPlainTextEdit, QComboBox";

// The colour that a style sheet gives one property of one rule; "" names the declarations of a
// sheet without selectors. The last rule of that selector wins, as in the sheet itself.
QColor sheet_colour(const QString &sheet, const QString &selector, const QString &property)
{
    // Stays an invalid colour when no rule, property or readable colour matches, so callers can
    // tell a missing entry from black.
    QColor found;
    for (const QString &block : sheet.split(QLatin1Char('}'))) {
        // A block without an opening brace is a bare declaration list, as set directly on one
        // widget. Its selector counts as empty and, since open is -1, mid(open + 1) below starts
        // at 0 and takes the whole block.
        const qsizetype open = block.indexOf(QLatin1Char('{'));
        const QString rule_selector = open < 0 ? QString() : block.left(open).trimmed();
        // The text after a sheet's last closing brace is often just white space. It would pass as
        // a rule with an empty selector, so it is skipped here.
        if (rule_selector != selector || (open < 0 && block.trimmed().isEmpty()))
            continue;
        for (const QString &declaration : block.mid(open + 1).split(QLatin1Char(';'))) {
            const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
            // Property names must be equal, not just alike: asking for "background" does not find
            // "background-color". That is why callers name whichever form the widget's own sheet
            // uses.
            if (colon < 0 || declaration.left(colon).trimmed() != property)
                continue;
            // A value may hold several words, as in "1px solid #334155". Words that are no colour
            // are passed over and the last valid one is kept, here #334155.
            for (const QString &word : declaration.mid(colon + 1).split(QLatin1Char(' '))) {
                const QColor colour = QColor::fromString(word.trimmed());
                if (colour.isValid())
                    found = colour;
            }
        }
    }
    return found;
}

// Blends a translucent colour onto its background, channel by channel, and returns the opaque
// result. White at alpha 0.5 on black gives 0.5 in each channel. Contrast has to be measured on
// this result, since that is what the eye sees.
QColor over(const QColor &colour, const QColor &background)
{
    const double a = colour.alphaF();
    return QColor::fromRgbF(static_cast<float>(colour.redF() * a + background.redF() * (1 - a)),
        static_cast<float>(colour.greenF() * a + background.greenF() * (1 - a)),
        static_cast<float>(colour.blueF() * a + background.blueF() * (1 - a)));
}

// Counts the pixels whose red, green and blue differences from the background add up to more than
// 60. A pixel 20 off in each channel sums to 60 and is not counted, one 21 off gives 63 and is.
// The margin keeps faint shading from passing as a drawn shape.
int differing_pixels(const QImage &image, const QColor &background)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - background.red())
                    + std::abs(pixel.green() - background.green())
                    + std::abs(pixel.blue() - background.blue())
                > 60)
                ++count;
        }
    }
    return count;
}

} // namespace

// Qt Test runs the private slots as tests and pairs name() with name_data() by name alone, so
// renaming one of a pair without the other cuts a test off from its rows.
class ThemeLooksTest : public QObject {
    Q_OBJECT

private slots:
    void contrast_formula_data();
    void contrast_formula();
    void dark_texts_read_at_aa_data();
    void dark_texts_read_at_aa();
    void sheets_are_the_resources();
    void payment_box_drawn_in_both_states_data();
    void payment_box_drawn_in_both_states();
};

// Reference pairs with known ratios. Black on white is the upper end: (1 + 0.05) / (0 + 0.05) =
// 21. The two greys lie one step apart on either side of 4.5, which pins the formula closely where
// the limit matters.
void ThemeLooksTest::contrast_formula_data()
{
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("the same colour") << QColor(0x33, 0x41, 0x55) << QColor(0x33, 0x41, 0x55) << 1.0;
    QTest::newRow("lightest grey that passes")
        << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("one step lighter fails")
        << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
    QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(0x25, 0x63, 0xeb) << 5.17;
}

void ThemeLooksTest::contrast_formula()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    QFETCH(double, ratio);
    // The tolerance of 0.01 allows for the two decimals in the table and is still far smaller than
    // the 0.06 between the rows 4.54 and 4.48.
    QVERIFY2(std::abs(contrast_ratio(foreground, background) - ratio) < 0.01,
        qPrintable(QString::number(contrast_ratio(foreground, background))));
    // A colour made readable reads, and one already readable is left alone.
    const QColor readable = readable_on(foreground, background);
    // The row with two equal colours, ratio 1, is exempt from the limit. The 4.48 row is the one
    // that makes readable_on change a colour to pass.
    QVERIFY(contrast_ratio(readable, background) >= 4.5 || ratio == 1.0);
    if (ratio >= 4.5)
        QCOMPARE(readable, foreground);
}

// Every text of the dark look against what it is drawn on, taken from the sheets in force.
void ThemeLooksTest::dark_texts_read_at_aa_data()
{
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");

    AppFixture fixture;
    auto app = fixture.make_app();
    // The rows below rely on the app starting in the light look, so that one toggle brings the
    // dark one. Sheets must be read after it.
    app->toggle_theme();
    const QString window = app->styleSheet();
    // Two sources of colour are kept apart: in_window reads the sheet of the main window, own
    // reads the sheet set on a single widget. A row may mix them, such as a label's own text
    // colour on a box colour from the window.
    const auto in_window = [&window](const char *selector, const char *property) {
        return sheet_colour(window, QLatin1String(selector), QLatin1String(property));
    };
    const auto own = [](const QWidget *widget, const char *selector, const char *property) {
        return sheet_colour(widget->styleSheet(), QLatin1String(selector), QLatin1String(property));
    };
    const QColor page = in_window("QWidget", "background-color");
    const QColor box = in_window("QGroupBox", "background-color");
    const QColor banner = in_window("QFrame#TopBanner", "background-color");
    const QColor field = in_window(kInputs, "background-color");
    const QColor card = own(app->preview_box_ref, "QGroupBox", "background");
    const auto row = [](const char *where, const QColor &foreground, const QColor &background) {
        QTest::newRow(where) << foreground << background;
    };

    row("window text", in_window("QWidget", "color"), page);
    row("label in a box", in_window("QLabel", "color"), box);
    row("box title", in_window("QGroupBox::title", "color"), page);
    row("app title", in_window("QLabel#AppTitle", "color"), banner);
    row("app subtitle", in_window("QLabel#AppSubtitle", "color"), banner);
    row("logo hint", in_window("QLabel#SectionHint", "color"), box);
    row("field text", in_window(kInputs, "color"), field);
    row("selected field text", in_window(kInputs, "selection-color"),
        in_window(kInputs, "selection-background-color"));
    // A style sheet reaches a widget's palette when the widget is polished, which normally waits
    // until it is shown. The window is not shown here, so polishing is forced before the
    // placeholder colour is read.
    app->business_name_input->ensurePolished();
    row("field placeholder",
        over(app->business_name_input->palette().color(QPalette::PlaceholderText), field), field);
    row("drop-down list", in_window("QComboBox QAbstractItemView", "color"),
        in_window("QComboBox QAbstractItemView", "background-color"));
    row("drop-down list, chosen line", in_window("QComboBox QAbstractItemView", "selection-color"),
        in_window("QComboBox QAbstractItemView", "selection-background-color"));
    row("button", in_window("QPushButton", "color"), in_window("QPushButton", "background-color"));
    row("button, pointer over", in_window("QPushButton", "color"),
        in_window("QPushButton:hover", "background-color"));
    row("button, pressed", in_window("QPushButton", "color"),
        in_window("QPushButton:pressed", "background-color"));
    row("secondary button", in_window("QPushButton#SecondaryButton", "color"),
        in_window("QPushButton#SecondaryButton", "background-color"));
    row("secondary button, pointer over", in_window("QPushButton#SecondaryButton", "color"),
        in_window("QPushButton#SecondaryButton:hover", "background-color"));
    row("check box", in_window("QCheckBox", "color"), box);
    row("grid", in_window("QTableWidget", "color"), in_window("QTableWidget", "background-color"));
    row("grid header", in_window("QHeaderView::section", "color"),
        in_window("QHeaderView::section", "background-color"));
    row("grid, selected cell", own(app->items_table, "QTableWidget::item:selected", "color"),
        own(app->items_table, "QTableWidget::item:selected", "background-color"));
    // The editor's colours are on the editor widget itself, so one is created through the delegate
    // for the first cell, as the grid would do, and deleted once its sheet has been read.
    const QModelIndex cell = app->items_table->model()->index(0, 0);
    QStyleOptionViewItem option;
    QWidget *editor = app->items_table->itemDelegate()->createEditor(
        app->items_table->viewport(), option, cell);
    row("grid cell editor", own(editor, "", "color"), own(editor, "", "background"));
    delete editor;
    row("status", own(app->status_label, "", "color"), banner);
    row("edition badge", own(app->edition_badge, "", "color"),
        own(app->edition_badge, "", "background-color"));
    row("header badge LD", own(app->header_icon, "", "color"),
        own(app->header_icon, "", "background"));
    row("by Norvale", own(app->brand_note, "", "color"), banner);
    row("Generate Receipt", own(app->generate_btn, "QPushButton", "color"),
        own(app->generate_btn, "QPushButton", "background-color"));
    row("Generate Receipt, pointer over", own(app->generate_btn, "QPushButton", "color"),
        own(app->generate_btn, "QPushButton:hover", "background-color"));
    // The hover rows pair the normal text colour with the hover background, because the text
    // colour is looked up in the plain rule for both states.
    for (const auto &[name, button] : { std::pair { "Contact Support", app->support_btn },
             { "Send via WhatsApp", app->whatsapp_btn } }) {
        row(name, own(button, "QPushButton", "color"),
            own(button, "QPushButton", "background-color"));
        row(qPrintable(QString::fromLatin1(name) + QStringLiteral(", pointer over")),
            own(button, "QPushButton", "color"),
            own(button, "QPushButton:hover", "background-color"));
    }
    row("Brand Preview", own(app->logo_hint_title, "", "color"), box);
    row("No Logo Uploaded", own(app->logo_preview, "", "color"),
        in_window("QFrame#LogoPreviewFrame", "background-color"));
    row("output and data folders", own(app->output_folder_label, "", "color"), box);
    row("Powered by Norvale", own(app->brand_label, "", "color"), box);
    row("card title", own(app->preview_box_ref, "QGroupBox::title", "color"), page);
    row("card business name", own(app->preview_business_name, "", "color"), card);
    row("card tagline", own(app->preview_tagline, "", "color"), card);
    row("card customer", own(app->preview_customer, "", "color"), card);
    row("card number", own(app->preview_doc_number, "", "color"), card);
    row("card template", own(app->preview_template, "", "color"), card);
    row("card logo placeholder", own(app->preview_logo, "", "color"),
        own(app->preview_logo, "", "background-color"));
    row("card notes", own(app->preview_notes, "", "color"),
        own(app->preview_notes, "", "background-color"));
    const char *calendar = "QCalendarWidget QAbstractItemView";
    const QColor days = in_window(calendar, "background-color");
    row("calendar days", in_window(calendar, "color"), days);
    row("calendar weekday names", in_window(calendar, "color"),
        in_window(calendar, "alternate-background-color"));
    row("calendar month and year", in_window("QCalendarWidget QToolButton", "color"),
        in_window("QCalendarWidget QWidget#qt_calendar_navigationbar", "background-color"));
    row("calendar chosen day", in_window(calendar, "selection-color"),
        in_window(calendar, "selection-background-color"));
    // Weekend days take their colour from the calendar's text format and not from the sheet. They
    // are checked against both the day background and the alternate one behind the weekday names.
    const QTextCharFormat sunday = app->date_input->calendarWidget()->weekdayTextFormat(Qt::Sunday);
    row("calendar weekends", sunday.foreground().color(), days);
    row("calendar weekend names", sunday.foreground().color(),
        in_window(calendar, "alternate-background-color"));
    // The label's sheet is read again after each template is chosen, giving three rows. The card
    // background was read once before the loop and serves for all three.
    for (const char *name : { "Classic Blue", "Minimal Clean", "Premium Corporate" }) {
        app->template_selector_input->setCurrentText(QLatin1String(name));
        row(qPrintable(QStringLiteral("card document type, ") + QLatin1String(name)),
            own(app->preview_doc_type, "", "color"), card);
    }
}

void ThemeLooksTest::dark_texts_read_at_aa()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    // Needed before the ratio: an invalid QColor has zero in its channels and would count as
    // black, so light text on a background missing from the sheet could pass unnoticed.
    QVERIFY2(foreground.isValid() && background.isValid(), "a colour is missing from its sheet");
    const double ratio = contrast_ratio(foreground, background);
    qInfo("%s on %s: %.2f", qPrintable(foreground.name()), qPrintable(background.name()), ratio);
    QVERIFY2(ratio >= 4.5, qPrintable(QString::number(ratio, 'f', 2)));
}

void ThemeLooksTest::sheets_are_the_resources()
{
    for (const auto &[theme, path] : { std::pair { Theme::Light, ":/styles/light.qss" },
             std::pair { Theme::Dark, ":/styles/dark.qss" } }) {
        QFile resource { QString::fromLatin1(path) };
        QVERIFY2(resource.open(QIODevice::ReadOnly), path);
        // The comparison is exact, so the function may not add to or rewrite the resource text,
        // not even its line ends.
        QCOMPARE(window_style_sheet(theme), QString::fromUtf8(resource.readAll()));
    }
    // Every picture a sheet names is built in.
    for (const Theme theme : { Theme::Light, Theme::Dark }) {
        const QString sheet = window_style_sheet(theme);
        qsizetype at = 0;
        int pictures = 0;
        while ((at = sheet.indexOf(QLatin1String("url("), at)) >= 0) {
            const qsizetype end = sheet.indexOf(QLatin1Char(')'), at);
            // Skips the four characters of "url(" and stops before the bracket. With at = 10 and
            // the bracket at 30, mid(14, 16) is the path. Quotes in the sheet would become part of
            // the path and the picture would not load.
            const QString path = sheet.mid(at + 4, end - at - 4);
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
            // Moving past the bracket makes the next search find the following picture; staying at
            // the same place would loop for ever.
            at = end;
            ++pictures;
        }
        QCOMPARE(pictures, 2); // the drop-down arrow and the check mark
    }
}

void ThemeLooksTest::payment_box_drawn_in_both_states_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void ThemeLooksTest::payment_box_drawn_in_both_states()
{
    QFETCH(bool, dark);
    AppFixture fixture;
    auto app = fixture.make_app();
    if (dark)
        app->toggle_theme();
    app->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    QCheckBox *box = app->show_payment_details_checkbox;
    // The check box is compared with the group box colour of the current look, as that is the
    // surface it is drawn on.
    const QColor behind = sheet_colour(
        app->styleSheet(), QStringLiteral("QGroupBox"), QStringLiteral("background-color"));

    // Asks the style where it draws the indicator, so the test looks at the square alone and the
    // label's text cannot add to the pixel count.
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator
        = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QVERIFY(indicator.width() >= 18);
    // Each call renders the widget anew, so the image shows the state set just before it.
    const auto drawn = [box, indicator] { return box->grab(indicator).toImage(); };

    box->setChecked(false);
    const QImage unticked = drawn();
    // An outline of the box stands out from the box's background on all four sides.
    QVERIFY2(differing_pixels(unticked, behind) >= 4 * 14, "no visible box when unticked");
    box->setChecked(true);
    const QImage ticked = drawn();
    // More than half the area must differ: over 162 of 324 pixels at 18 by 18. An outline with a
    // thin tick would not reach that.
    QVERIFY2(differing_pixels(ticked, behind) > indicator.width() * indicator.height() / 2,
        "the ticked box is not filled");
    QVERIFY(ticked != unticked);
}

// Supplies a main() with the QApplication that widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ThemeLooksTest)
#include "test_theme_looks.moc"
