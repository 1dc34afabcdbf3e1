/*
 * Checks how the window, its form and the card texts share out the space when the screen is small
 * or the texts are long. Some tests drive the sizing code alone, through window_sizes_for, a
 * WrappingRowLayout or a WrappingLabel, and compare exact pixel counts. Others build the whole
 * window and measure its widgets. Those widgets have their final places only once the window is
 * exposed and settle() has run the waiting layout requests, so they are measured after both.
 */
#include <QApplication>
#include <QGroupBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>

#include "app/receipt_app.h"
#include "app/screen_fit.h"
#include "app/wrapping_label.h"
#include "app/wrapping_row_layout.h"
#include "support_fixture.h"

// How the window fits small screens, long texts and the logo.
class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void window_sizes_data();
    void window_sizes();
    void window_fits_its_screen();
    void nothing_cut_sideways_data();
    void nothing_cut_sideways();
    void typing_never_moves_the_columns();
    void button_rows_wrap_data();
    void button_rows_wrap();
    void card_texts_wrap_within_their_width_data();
    void card_texts_wrap_within_their_width();
    void logo_frame_inside_its_box_data();
    void logo_frame_inside_its_box();
};

namespace {

// Ordinary words, which can wrap at spaces, followed by one long word that has no place to wrap.
const QString kLongName = QStringLiteral(
    "Adebayo & Daughters Premium Building Materials and General Merchandise Nigeria Limited "
    "WholesaleRetailDistributionAndLogisticsDivisionOfLagos");

// Lets every posted layout request run, as the event loop would before the next paint.
void settle()
{
    // Handling one request can bring about another further up, as when a wrapped text makes its
    // box taller, so the round is repeated.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

QScrollArea *form_area(ReceiptApp &app)
{
    return app.findChild<QScrollArea *>();
}

void fill_long_texts(ReceiptApp &app)
{
    app.business_name_input->setText(kLongName);
    app.tagline_input->setText(kLongName);
    app.customer_name_input->setText(kLongName);
    app.invoice_number_input->setText(QStringLiteral("INV-") + QString(60, QLatin1Char('7')));
    app.receipt_notes_input->setPlainText(kLongName + QLatin1Char('\n') + kLongName);
}

// The geometry of a widget in the form's own coordinates.
QRect in_form(QWidget *widget, QWidget *form)
{
    // The form has to be an ancestor of the widget, as mapTo requires. Scrolling does not change
    // the result, as the form moves along with its contents.
    return QRect(widget->mapTo(form, QPoint(0, 0)), widget->size());
}

} // namespace

void LayoutTest::window_sizes_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QSize>("normal");
    QTest::addColumn<QSize>("minimum");

    // The typical frame takes 16 px of width and 40 px of height: 1366 - 16 = 1350 and 728 - 40 =
    // 688. The normal size is the preferred 1440 x 920 cut down to that, the minimum is 1240 x 820
    // cut down to it.
    QTest::newRow("1366x768 laptop, 40 px panel")
        << QSize(1366, 728) << kTypicalWindowFrame << QSize(1350, 688) << QSize(1240, 688);
    // A known frame that is thinner leaves more room: 1366 - 1 - 1 = 1364 and 728 - 24 - 1 = 703.
    QTest::newRow("1366x768, frame told by the window manager")
        << QSize(1366, 728) << QMargins(1, 24, 1, 1) << QSize(1364, 703) << QSize(1240, 703);
    QTest::newRow("1280x720 laptop")
        << QSize(1280, 680) << kTypicalWindowFrame << QSize(1264, 640) << QSize(1240, 640);
    // Only 1024 - 16 = 1008 px are left, less than the preferred minimum width, so both sizes
    // become the same.
    QTest::newRow("1024x768 screen")
        << QSize(1024, 728) << kTypicalWindowFrame << QSize(1008, 688) << QSize(1008, 688);
    QTest::newRow("1920x1080 screen keeps the preferred sizes")
        << QSize(1920, 1040) << kTypicalWindowFrame << QSize(1440, 920) << QSize(1240, 820);
}

void LayoutTest::window_sizes()
{
    QFETCH(QSize, available);
    QFETCH(QMargins, frame);
    QFETCH(QSize, normal);
    QFETCH(QSize, minimum);

    const WindowSizes sizes = window_sizes_for(available, frame);
    QCOMPARE(sizes.normal, normal);
    QCOMPARE(sizes.minimum, minimum);
}

void LayoutTest::window_fits_its_screen()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    // The test screen is smaller than the preferred minimum of 1240 x 820.
    const QSize available = app->screen()->availableGeometry().size();
    // On a larger test screen the checks below would hold without any shrinking, so the test fails
    // there at once.
    QVERIFY(available.width() < 1240 || available.height() < 820);

    const WindowSizes expected = window_sizes_for(available, kTypicalWindowFrame);
    QCOMPARE(app->minimumSize(), expected.minimum);
    QCOMPARE(app->size(), expected.normal);
    app->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    QVERIFY(app->minimumWidth() <= available.width());
    QVERIFY(app->minimumHeight() <= available.height());
}

void LayoutTest::nothing_cut_sideways_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("long_texts");

    const int laptop = window_sizes_for(QSize(1366, 728), kTypicalWindowFrame).minimum.width();
    const int small = window_sizes_for(QSize(1024, 728), kTypicalWindowFrame).minimum.width();
    QTest::newRow("1366 laptop's minimum") << laptop << false << false;
    QTest::newRow("1366 laptop's minimum, long texts") << laptop << false << true;
    QTest::newRow("1366 laptop's minimum, long texts, dark") << laptop << true << true;
    QTest::newRow("1024 screen's minimum, long texts") << small << false << true;
    // 1904 is the 1920 px of the screen less the 16 px of the typical frame.
    QTest::newRow("1920 wide, long texts") << 1904 << false << true;
}

void LayoutTest::nothing_cut_sideways()
{
    QFETCH(int, width);
    QFETCH(bool, dark);
    QFETCH(bool, long_texts);

    AppFixture fixture;
    auto app = fixture.make_app();
    if (dark)
        app->toggle_theme();
    if (long_texts)
        fill_long_texts(*app);
    app->resize(width, 688);
    app->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    settle();
    // Had a larger minimum widened the window, everything below would measure another case.
    QCOMPARE(app->width(), width);

    QScrollArea *area = form_area(*app);
    // A maximum of 0 means the form is no wider than the viewport. Visibility alone would not
    // tell, as a scroll bar can also be hidden by policy.
    QCOMPARE(area->horizontalScrollBar()->maximum(), 0);
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    // Every button of the form lies within the visible width, at its full width.
    QWidget *form = area->widget();
    const int visible_width = area->viewport()->width();
    for (QPushButton *button : form->findChildren<QPushButton *>()) {
        // isVisibleTo leaves out only buttons that are hidden explicitly; those scrolled out of
        // sight are still checked.
        if (!button->isVisibleTo(form))
            continue;
        const QRect place = in_form(button, form);
        QVERIFY2(place.left() >= 0 && place.right() < visible_width, qPrintable(button->text()));
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
    }
    for (QLabel *label : { app->edition_badge, app->preview_business_name, app->preview_notes })
        QVERIFY2(in_form(label, form).right() < visible_width, qPrintable(label->text()));
}

void LayoutTest::typing_never_moves_the_columns()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    app->resize(window_sizes_for(QSize(1366, 728), kTypicalWindowFrame).minimum);
    app->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    settle();

    QWidget *form = form_area(*app)->widget();
    const QList<QWidget *> boxes = { app->business_name_input->parentWidget(),
        app->items_table->parentWidget(), app->preview_box_ref };
    QList<QRect> before;
    for (QWidget *box : boxes)
        before << in_form(box, form);
    const int one_line = app->preview_business_name->height();

    // Typed key by key rather than set at once, so the preview goes through the shorter texts on
    // the way to the full name.
    QTest::keyClicks(app->business_name_input, kLongName);
    settle();

    QCOMPARE(app->preview_business_name->text(), kLongName);
    for (int i = 0; i < boxes.size(); ++i) {
        // Tops and heights are left out: the boxes may grow downward as the name wraps, only the
        // columns have to stay.
        const QRect after = in_form(boxes[i], form);
        QCOMPARE(after.left(), before[i].left());
        QCOMPARE(after.width(), before[i].width());
    }
    // The name wraps onto its second and last line inside the card.
    QVERIFY(app->preview_business_name->height() > one_line);
    // With a line of 20 px, two lines of about 40 px pass and three of 60 px fail.
    QVERIFY(app->preview_business_name->height() < 3 * one_line);
    QCOMPARE(form_area(*app)->horizontalScrollBar()->maximum(), 0);
}

void LayoutTest::button_rows_wrap_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");

    // Four buttons of 100 px with 10 px between them.
    QTest::newRow("all fit in one line") << 430 << 4;
    // Three buttons would fit in 320 px, yet the layout goes from four straight to two, which
    // leaves no uneven last line.
    QTest::newRow("one pixel short: two by two") << 429 << 2;
    QTest::newRow("two still fit") << 210 << 2;
    QTest::newRow("one under the other") << 209 << 1;
}

void LayoutTest::button_rows_wrap()
{
    QFETCH(int, width);
    QFETCH(int, columns);

    QWidget host;
    auto *row = new WrappingRowLayout(&host);
    row->setSpacing(10);
    QList<QPushButton *> buttons;
    for (int i = 0; i < 4; ++i) {
        auto *button = new QPushButton(&host);
        button->setFixedSize(100, 30);
        row->addWidget(button);
        buttons << button;
    }
    QCOMPARE(row->minimumSize().width(), 100);
    row->setGeometry(QRect(0, 0, width, row->heightForWidth(width)));

    const int lines = 4 / columns;
    // At 209 px the four lines need 4 x 30 + 3 x 10 = 150 px, at 429 px the two lines need 70.
    QCOMPARE(row->heightForWidth(width), lines * 30 + (lines - 1) * 10);
    for (int i = 0; i < 4; ++i) {
        const QRect place = buttons[i]->geometry();
        QCOMPARE(place.top(), (i / columns) * 40);
        QVERIFY(place.right() < width);
        QCOMPARE(place.width(), 100);
    }
    QCOMPARE(buttons[columns - 1]->geometry().top(), 0);
}

void LayoutTest::card_texts_wrap_within_their_width_data()
{
    QTest::addColumn<QString>("text");
    // 0 sets no limit on the lines.
    QTest::addColumn<int>("line_limit");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("cut");

    // The label has room for ten W a line.
    QTest::newRow("short text") << QStringLiteral("WWW WW") << 2 << 1 << false;
    // Two words and their space are narrower than ten W but three words are not, so four words
    // make two lines.
    QTest::newRow("words wrap") << QStringLiteral("WWWW WWWW WWWW WWWW") << 0 << 2 << false;
    QTest::newRow("one long word breaks anywhere")
        << QString(40, QLatin1Char('W')) << 0 << 4 << false;
    QTest::newRow("cut at the line limit") << QString(40, QLatin1Char('W')) << 2 << 2 << true;
    QTest::newRow("line breaks kept") << QStringLiteral("A\nB\nC") << 0 << 3 << false;
    QTest::newRow("line breaks past the limit") << QStringLiteral("A\nB\nC") << 2 << 2 << true;
}

void LayoutTest::card_texts_wrap_within_their_width()
{
    QFETCH(QString, text);
    QFETCH(int, line_limit);
    QFETCH(int, lines);
    QFETCH(bool, cut);

    WrappingLabel label;
    label.set_line_limit(line_limit);
    const QSize empty_hint = label.sizeHint();
    label.setText(text);
    // The text never changes the width the label asks for.
    QCOMPARE(label.sizeHint().width(), empty_hint.width());
    QCOMPARE(label.minimumSizeHint().width(), empty_hint.width());
    QCOMPARE(label.text(), text);

    const QFontMetrics metrics = label.fontMetrics();
    // The 2 px to spare keep the tenth W from being pushed down by rounding; an eleventh needs
    // more than that.
    const int width = metrics.horizontalAdvance(QString(10, QLatin1Char('W'))) + 2;
    // The first line takes the font's height and each further one the line spacing: with 16 and 18
    // px, three lines are 16 + 2 x 18 = 52 px.
    const int height = metrics.height() + (lines - 1) * metrics.lineSpacing();
    QCOMPARE(label.heightForWidth(width), height);

    // Only a cut text offers itself whole as a tool tip.
    label.resize(width, height);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), label.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&label, &hover);
    QCOMPARE(QToolTip::text(), cut ? text : QString());
    // The application has one tool tip, so it is told to close before the next row looks at it.
    QToolTip::hideText();
}

void LayoutTest::logo_frame_inside_its_box_data()
{
    QTest::addColumn<QSize>("logo");
    QTest::addColumn<QSize>("shown");

    // A default QSize is invalid, so this row sets no logo and skips the picture checks.
    QTest::newRow("no logo") << QSize() << QSize();
    // The logo is fitted into 140 x 140 with its shape kept: 600 px shrink to 140, and 300 x 140 /
    // 600 = 70.
    QTest::newRow("tall logo") << QSize(300, 600) << QSize(70, 140);
    QTest::newRow("wide logo") << QSize(1000, 500) << QSize(140, 70);
    QTest::newRow("square logo") << QSize(400, 400) << QSize(140, 140);
}

void LayoutTest::logo_frame_inside_its_box()
{
    QFETCH(QSize, logo);
    QFETCH(QSize, shown);

    AppFixture fixture;
    auto app = fixture.make_app();
    if (logo.isValid()) {
        QImage picture(logo, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        const QString path = fixture.home_path() + QStringLiteral("/logo.png");
        QVERIFY(picture.save(path));
        app->logo_path = path;
        app->show_logo_preview(path);
    }
    app->resize(window_sizes_for(QSize(1366, 728), kTypicalWindowFrame).minimum);
    app->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    settle();

    QFrame *frame = app->logo_preview_frame;
    auto *box = qobject_cast<QGroupBox *>(frame->parentWidget());
    QVERIFY(box);
    QCOMPARE(frame->size(), QSize(170, 170));
    // Inside the box's one-pixel border, so the dashed frame shows on all four sides.
    QVERIFY(box->rect().adjusted(1, 1, -1, -1).contains(frame->geometry()));
    QVERIFY(frame->rect().contains(app->logo_preview->geometry()));
    if (shown.isValid()) {
        QCOMPARE(app->logo_preview->pixmap().size(), shown);
        // A label smaller than its picture would cut it, even with the pixmap at the right size.
        QVERIFY(app->logo_preview->contentsRect().width() >= shown.width());
        QVERIFY(app->logo_preview->contentsRect().height() >= shown.height());
    }
}

QTEST_MAIN(LayoutTest)
#include "test_layout.moc"
