#include "app/wheel_guard.h"

#include <QEvent>
#include <QWidget>

void guard_wheel(QWidget *field)
{
    field->setFocusPolicy(Qt::StrongFocus);
    field->installEventFilter(new WheelGuard(field));
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return false;
    const auto *field = qobject_cast<QWidget *>(watched);
    if (!field || field->hasFocus())
        return false;
    // Kept from the field but left unaccepted, so the application hands it to the parents.
    event->ignore();
    return true;
}
