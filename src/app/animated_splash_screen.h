#pragma once

#include <QSplashScreen>

class QProgressBar;
class QTimer;

// The start-up splash: the picture with a running bar that fills in 1.8 s and starts over.
class AnimatedSplashScreen : public QSplashScreen {
    Q_OBJECT

public:
    explicit AnimatedSplashScreen(const QPixmap &pixmap);

    void start_animation(int interval = 18);
    void update_progress();

    QProgressBar *progress = nullptr;
    QTimer *timer = nullptr;
    int current_value = 0;
};

// The splash picture scaled to fit 1250 x 560, up or down, keeping its aspect ratio.
QPixmap scaled_splash_picture(const QPixmap &picture);
