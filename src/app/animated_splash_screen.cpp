/*
 * Shows a splash picture with a looping progress bar that reflects no real loading work. The
 * constructor prepares the bar and an idle timer; start_animation sets the timer going, and each
 * timeout moves the bar one step, which needs a running event loop. scaled_splash_picture sizes a
 * picture beforehand, since the window takes its fixed size from the pixmap it is given.
 */
#include "app/animated_splash_screen.h"

#include <QProgressBar>
#include <QTimer>

AnimatedSplashScreen::AnimatedSplashScreen(const QPixmap &pixmap)
    : QSplashScreen(pixmap)
{
    setFixedSize(pixmap.size());

    progress = new QProgressBar(this);
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setTextVisible(false);
    // The bar keeps its place whatever the picture's size; the art leaves room for it there.
    progress->setGeometry(110, 375, 140, 10);
    progress->setStyleSheet(QStringLiteral("QProgressBar { background-color: rgba(255, 255, 255, "
                                           "60); border: none; border-radius: 7px; }"
                                           "QProgressBar::chunk { border-radius: 7px; background: "
                                           "qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0,"
                                           " stop: 0 #22c55e, stop: 1 #a3e635); }"));

    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &AnimatedSplashScreen::update_progress);

    current_value = 0;
}

void AnimatedSplashScreen::start_animation(int interval)
{
    timer->start(interval);
}

void AnimatedSplashScreen::update_progress()
{
    current_value += 1;
    // 100 is still shown for one tick before the bar restarts at 0, so a cycle takes 101 ticks:
    // 3030 ms at an interval of 30.
    if (current_value > 100)
        current_value = 0;
    progress->setValue(current_value);
}

QPixmap scaled_splash_picture(const QPixmap &picture)
{
    if (picture.isNull())
        return picture;
    // Fits the picture within 1250 by 560, enlarging small ones too: 1000 by 1000 becomes 560 by
    // 560.
    return picture.scaled(1250, 560, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
