#include "app/picture_label.h"

#include <QImage>
#include <QLabel>

QPixmap fitted(const QImage &image, int width, int height)
{
    return QPixmap::fromImage(
        image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void show_text(QLabel *label, const QString &text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

void show_picture(QLabel *label, const QPixmap &picture)
{
    if (picture.isNull()) {
        if (!label->text().isEmpty() || !label->pixmap().isNull())
            label->clear();
    } else if (label->pixmap().cacheKey() != picture.cacheKey()) {
        label->setPixmap(picture);
    }
}
