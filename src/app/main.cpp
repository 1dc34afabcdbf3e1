#include <QApplication>
#include <QCommandLineParser>
#include <QPixmap>
#include <QTimer>

#include "app/animated_splash_screen.h"
#include "app/receipt_app.h"
#include "app/resource_path.h"
#include "app/startup.h"

#include <cstdio>
#include <optional>

namespace {

// --help and --version answer on the terminal without a window or a display. Any other
// argument is left alone, as before: Qt's own options (-platform, -style) still reach Qt.
std::optional<int> answer_help_or_version(int argc, char *argv[])
{
    if (argc < 2)
        return std::nullopt;
    QCoreApplication terminal(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Makes receipts and invoices as PNG and PDF."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("ledgerine %s\n", LEDGERINE_VERSION);
        return 0;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    if (const auto answered = answer_help_or_version(argc, argv))
        return *answered;
    QApplication app(argc, argv);

    AnimatedSplashScreen splash(
        scaled_splash_picture(QPixmap(resource_path(QStringLiteral("splash.png")))));
    splash.show();
    splash.start_animation();

    ReceiptApp window;
    if (!hold_data_folder(splash, window))
        return 1;

    // Counted from the start of the event loop: the window above is built before it runs.
    QTimer::singleShot(2500, &window, [&] { show_main_window(splash, window); });

    return app.exec();
}
