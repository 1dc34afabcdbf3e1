#pragma once

#include <QMargins>
#include <QSize>

class QWidget;

// The main window's sizes on one screen: the preferred ones, shrunk to the screen's free area
// (the screen less task bars and docks) less the window manager's frame, so that a laptop of
// 1366 x 768 shows the whole window and the form scrolls inside it.
struct WindowSizes {
    QSize normal;
    QSize minimum;
};

inline constexpr QSize kPreferredWindowSize { 1440, 920 };
inline constexpr QSize kPreferredMinimumSize { 1240, 820 };
// The frame assumed while the window manager has not yet told its own: a title bar and thin
// borders, as most desktops draw them.
inline constexpr QMargins kTypicalWindowFrame { 8, 32, 8, 8 };

WindowSizes window_sizes_for(QSize available, QMargins frame);

// Sizes the window for the free area of its screen now, and again when it is first shown (when
// the real frame is known) and whenever it moves to another screen.
void keep_within_screen(QWidget &window);
