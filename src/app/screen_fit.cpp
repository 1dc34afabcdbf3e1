#include "app/screen_fit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

WindowSizes window_sizes_for(QSize available, QMargins frame)
{
    const QSize room = available.shrunkBy(frame).expandedTo(QSize(0, 0));
    return { kPreferredWindowSize.boundedTo(room), kPreferredMinimumSize.boundedTo(room) };
}

namespace {

QMargins frame_of(const QWidget &window)
{
    const QWindow *handle = window.windowHandle();
    const QMargins known = handle && window.isVisible() ? handle->frameMargins() : QMargins();
    return known.isNull() ? kTypicalWindowFrame : known;
}

// Lives as a child of the window it sizes.
class ScreenFit final : public QObject {
public:
    explicit ScreenFit(QWidget &window)
        : QObject(&window)
        , window_(window)
    {
        window.installEventFilter(this);
        fit(true);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &window_ && event->type() == QEvent::Show) {
            fit(false);
            // The window's handle exists from its first showing on.
            if (!watching_screen_ && window_.windowHandle()) {
                connect(
                    window_.windowHandle(), &QWindow::screenChanged, this, [this] { fit(true); });
                watching_screen_ = true;
            }
        }
        return false;
    }

private:
    // The minimum always follows the screen; the size only when the window is not maximised,
    // and never grows a window the user made smaller.
    void fit(bool bound_size)
    {
        const QScreen *screen = window_.screen();
        if (!screen)
            return;
        const WindowSizes sizes
            = window_sizes_for(screen->availableGeometry().size(), frame_of(window_));
        if (window_.minimumSize() != sizes.minimum)
            window_.setMinimumSize(sizes.minimum);
        if (bound_size && !(window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            window_.resize(
                window_.isVisible() ? window_.size().boundedTo(sizes.normal) : sizes.normal);
    }

    QWidget &window_;
    bool watching_screen_ = false;
};

} // namespace

void keep_within_screen(QWidget &window)
{
    new ScreenFit(window);
}
