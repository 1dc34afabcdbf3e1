#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QScrollArea;

// Shows the last generated page, scaled to fit 820 x 1200 (a 1400 x 1980 page is shown 820
// wide), centred in a scroll area. Modal, without buttons: it closes with the window's close
// control or Escape. A picture that cannot be read leaves the dialog empty.
class ReceiptPreviewDialog : public QDialog {
    Q_OBJECT

public:
    explicit ReceiptPreviewDialog(const QString &image_path, QWidget *parent = nullptr);

    QScrollArea *scroll_area() const { return scroll_area_; }
    QLabel *image_label() const { return image_label_; }

private:
    QScrollArea *scroll_area_ = nullptr;
    QLabel *image_label_ = nullptr;
};
