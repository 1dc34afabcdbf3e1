#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include "app/animated_splash_screen.h"
#include "app/receipt_app.h"
#include "app/resource_path.h"
#include "app/startup.h"

int main(int argc, char *argv[])
{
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
