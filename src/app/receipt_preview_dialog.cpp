/*
 * Builds a modal dialog that reads the picture once, scales it and shows it in a label inside a
 * scroll area.
 */
#include "app/receipt_preview_dialog.h"

#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/resource_path.h"

ReceiptPreviewDialog::ReceiptPreviewDialog(const QString &image_path, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Ledgerine"));
    const QString icon_path = resource_path(QStringLiteral("icon.png"));
    // Without the file, the dialog keeps the icon it would have anyway.
    if (QFileInfo(icon_path).isFile())
        setWindowIcon(QIcon(icon_path));
    setMinimumSize(950, 720);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    scroll_area_ = new QScrollArea(this);
    scroll_area_->setWidgetResizable(true);
    image_label_ = new QLabel(scroll_area_);
    image_label_->setAlignment(Qt::AlignCenter);

    QImageReader reader(image_path);
    const QImage page = reader.read();
    if (!page.isNull()) {
        // Scaling works both ways: a 410 x 600 picture is enlarged to 820 x 1200.
        image_label_->setPixmap(QPixmap::fromImage(
            page.scaled(820, 1200, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    // The scroll area takes ownership of the label.
    scroll_area_->setWidget(image_label_);
    layout->addWidget(scroll_area_);
}
