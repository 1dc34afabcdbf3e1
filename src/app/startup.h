#pragma once

class AnimatedSplashScreen;
class ReceiptApp;

// Swaps the splash for the maximised main window, then tells the user about any folder that
// could not be created while the window was built.
void show_main_window(AnimatedSplashScreen &splash, ReceiptApp &window);

// Claims the window's data folder; false, after telling the user, when another running window
// holds it, and the program then ends without opening a window.
bool hold_data_folder(AnimatedSplashScreen &splash, ReceiptApp &window);
