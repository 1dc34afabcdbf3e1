#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

class QLabel;

// The image scaled smoothly to fit within width x height, keeping its proportions.
QPixmap fitted(const QImage &image, int width, int height);

// The logo as the page's loader reads it: only a regular file of bounded size, decoded into a
// cleared picture, so a cut-off file never shows left-over memory. Null when it cannot be used.
QImage logo_picture(const QString &path);

// Typed text is shown as typed, never read as markup.
void show_text(QLabel *label, const QString &text);

// Shows the picture, or nothing for a null one; the same picture again is not set again, as
// that would repaint the label at every keystroke.
void show_picture(QLabel *label, const QPixmap &picture);
