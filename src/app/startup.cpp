/*
 * Moves the screen from splash to main window, and keeps the splash out of the way of messages.
 */
#include "app/startup.h"

#include "app/animated_splash_screen.h"
#include "app/receipt_app.h"

void show_main_window(AnimatedSplashScreen &splash, ReceiptApp &window)
{
    splash.close();
    window.showMaximized();
    // Checked only once the window is up, as the window is the message's parent.
    if (!window.startup_folder_problems.isEmpty()) {
        window.prompter().warning(&window, QStringLiteral("Folder Problem"),
            QStringLiteral("Ledgerine could not create these folders:\n")
                + window.startup_folder_problems.join(QLatin1Char('\n'))
                + QStringLiteral("\n\nChoose other folders with \"Choose Output Folder\" or "
                                 "\"Choose Data Folder\"; until then, saving there will fail."));
    }
}

bool hold_data_folder(AnimatedSplashScreen &splash, ReceiptApp &window)
{
    splash.hide(); // a message must never open beneath the splash
    // On failure the splash stays hidden, as the program then ends.
    if (!window.hold_data_folder())
        return false;
    splash.show();
    return true;
}
