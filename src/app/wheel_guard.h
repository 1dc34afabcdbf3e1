#pragma once

#include <QObject>

class QWidget;

// A drop-down or date field changes by the mouse wheel only while it has keyboard focus; a
// wheel turned over it otherwise goes on to the form around it, which scrolls. The field no
// longer takes focus from the wheel either, so scrolling past it never arms it.
void guard_wheel(QWidget *field);

// The filter behind guard_wheel, owned by the field it watches.
class WheelGuard : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
