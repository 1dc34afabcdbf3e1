/*
 * Loads and scales pictures and puts pictures or plain text on labels, skipping label updates that
 * would change nothing.
 */
#include "app/picture_label.h"

#include <QImage>
#include <QLabel>

#include "render/logo_ops.h"
#include "storage/bounded_read.h"

QPixmap fitted(const QImage &image, int width, int height)
{
    return QPixmap::fromImage(
        image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QImage logo_picture(const QString &path)
{
    const BoundedRead file = read_regular_file(path, kLogoFileLimit);
    return file.read ? decode_logo_image(file.bytes).value_or(QImage()) : QImage();
}

void show_text(QLabel *label, const QString &text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

void show_picture(QLabel *label, const QPixmap &picture)
{
    // A null picture clears the label only if it holds something. Otherwise cache keys are
    // compared, which match for copies of one pixmap but not for equal pixels loaded twice.
    if (picture.isNull()) {
        if (!label->text().isEmpty() || !label->pixmap().isNull())
            label->clear();
    } else if (label->pixmap().cacheKey() != picture.cacheKey()) {
        label->setPixmap(picture);
    }
}
