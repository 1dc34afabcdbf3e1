#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QPixmap>
#include <QString>

#include "app/receipt_app.h"

// The card's logo, decoded and scaled once per version of the file. The card refreshes at every
// keystroke; a phone photo as logo would otherwise be decoded again for each key. A version is
// the path with the file's size and modification time, so a replaced file is picked up and a
// removed one is noticed at the next refresh.
struct ReceiptApp::PreviewLogoCache {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    QPixmap picture; // null when the file could not be read as a picture

    bool holds(const QFileInfo &file) const
    {
        return !path.isEmpty() && path == file.filePath() && size == file.size()
            && modified == file.lastModified();
    }

    // Keeps the card's picture of `image`, read from `file`.
    void keep(const QFileInfo &file, const QImage &image);
};
