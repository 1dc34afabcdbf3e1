/*
 * Checks that the window's size limits follow the screen it stands on, using two simulated
 * screens. The program has its own main because the screens are read when QApplication is made, so
 * their description must be on disk and named in QT_QPA_PLATFORM by then. The tests find the
 * screens by the names written there.
 */
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "app/receipt_app.h"
#include "app/screen_fit.h"
#include "support_fixture.h"

// The window on a desktop of two screens, a 1920 x 1080 monitor and a 1366 x 768 laptop: it
// keeps the preferred sizes on the large one and shrinks to the small one when moved there.
class LayoutScreensTest : public QObject {
    Q_OBJECT

private slots:
    void preferred_sizes_on_a_large_screen();
    void window_refits_on_another_screen();
};

namespace {

QScreen *screen_named(const QString &name)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

QMargins frame_of(const QWidget &window)
{
    // windowHandle is null until the window has been created natively, so this is called only
    // after show. Margins of 0 on all sides count as not known yet.
    const QMargins known = window.windowHandle()->frameMargins();
    return known.isNull() ? kTypicalWindowFrame : known;
}

} // namespace

void LayoutScreensTest::preferred_sizes_on_a_large_screen()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    QCOMPARE(app->screen()->name(), QStringLiteral("monitor"));
    QCOMPARE(app->minimumSize(), QSize(1240, 820));
    QCOMPARE(app->size(), QSize(1440, 920));
}

void LayoutScreensTest::window_refits_on_another_screen()
{
    AppFixture fixture;
    auto app = fixture.make_app();
    app->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    QScreen *laptop = screen_named(QStringLiteral("laptop"));
    QScreen *monitor = screen_named(QStringLiteral("monitor"));
    QVERIFY(laptop && monitor);

    app->setScreen(laptop);
    QCOMPARE(app->screen(), laptop);
    const WindowSizes small = window_sizes_for(laptop->availableGeometry().size(), frame_of(*app));
    QCOMPARE(app->minimumSize(), small.minimum);
    // The normal size is only the upper bound here; the exact size after the move is left open.
    QVERIFY(app->height() <= small.normal.height());
    QVERIFY(app->width() <= small.normal.width());
    // The laptop's 768 px cannot hold the preferred minimum height, so it must have dropped.
    QVERIFY(app->minimumHeight() < 820);

    app->setScreen(monitor);
    QCOMPARE(app->screen(), monitor);
    QCOMPARE(app->minimumSize(), QSize(1240, 820));
}

// The two screens are set up before the application starts, through the offscreen platform's
// configuration file.
int main(int argc, char *argv[])
{
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({ "screens": [
        { "name": "monitor", "x": 0, "y": 0, "width": 1920, "height": 1080 },
        { "name": "laptop", "x": 1920, "y": 0, "width": 1366, "height": 768 } ] })");
    // Closing writes out what is still buffered, so the platform plugin reads the whole file.
    file.close();
    const QByteArray platform = "offscreen:configfile=" + config.toUtf8();
    qputenv("QT_QPA_PLATFORM", platform);

    QApplication application(argc, argv);
    LayoutScreensTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_layout_screens.moc"
