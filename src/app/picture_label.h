#pragma once

#include <QPixmap>
#include <QString>

class QImage;
class QLabel;

// The image scaled smoothly to fit within width x height, keeping its proportions.
QPixmap fitted(const QImage &image, int width, int height);

// Typed text is shown as typed, never read as markup.
void show_text(QLabel *label, const QString &text);

// Shows the picture, or nothing for a null one; the same picture again is not set again, as
// that would repaint the label at every keystroke.
void show_picture(QLabel *label, const QPixmap &picture);
