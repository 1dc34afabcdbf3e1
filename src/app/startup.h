#pragma once

class AnimatedSplashScreen;
class ReceiptApp;

// Swaps the splash for the maximised main window, then tells the user about any folder that
// could not be created while the window was built.
void show_main_window(AnimatedSplashScreen &splash, ReceiptApp &window);
