// The logo box: choosing the logo and showing it.

#include "app/receipt_app.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/picture_label.h"
#include "app/preview_logo_cache.h"

namespace {

// The 170 pixel frame less its 10 pixel margins leaves 150 pixels, so a picture of at most 140
// fits inside.
constexpr int kLogoBoxSide = 140;

} // namespace

QWidget *ReceiptApp::build_logo_box()
{
    auto *box = new QGroupBox(QStringLiteral("Business Logo"));
    box->setMaximumHeight(180);
    auto *layout = new QHBoxLayout(box);
    layout->setSpacing(14);

    auto *button_column = new QVBoxLayout;
    button_column->setSpacing(10);
    upload_logo_btn = new QPushButton(QStringLiteral("Upload Logo"), box);
    connect(upload_logo_btn, &QPushButton::clicked, this, &ReceiptApp::upload_logo);
    button_column->addWidget(upload_logo_btn);
    // The stretch takes the spare height, which keeps the button at the top of its column.
    button_column->addStretch();
    layout->addLayout(button_column);

    logo_preview_frame = new QFrame(box);
    logo_preview_frame->setObjectName(QStringLiteral("LogoPreviewFrame"));
    logo_preview_frame->setFixedSize(170, 170);
    auto *frame_layout = new QVBoxLayout(logo_preview_frame);
    frame_layout->setContentsMargins(10, 10, 10, 10);
    // The same words that show_logo and clear_form_fields put back when there is no logo, so a
    // change here has to be made there too.
    logo_preview = new QLabel(QStringLiteral("No Logo Uploaded"), logo_preview_frame);
    logo_preview->setAlignment(Qt::AlignCenter);
    logo_preview->setStyleSheet(
        QStringLiteral("border: none; background: transparent; font-weight: 600; color: #64748b;"));
    frame_layout->addWidget(logo_preview);
    layout->addWidget(logo_preview_frame);

    auto *hint_column = new QVBoxLayout;
    hint_column->setSpacing(6);
    logo_hint_title = new QLabel(QStringLiteral("Brand Preview"), box);
    logo_hint_title->setStyleSheet(
        QStringLiteral("font-size: 16px; font-weight: 700; color: #0f172a;"));
    logo_hint_text = new QLabel(
        QStringLiteral("Your uploaded logo will be used in the app preview and receipt output."),
        box);
    logo_hint_text->setWordWrap(true);
    logo_hint_text->setObjectName(QStringLiteral("SectionHint"));
    hint_column->addWidget(logo_hint_title);
    hint_column->addWidget(logo_hint_text);
    hint_column->addStretch();
    layout->addLayout(hint_column);
    layout->addStretch();
    return box;
}

void ReceiptApp::upload_logo()
{
    const QString chosen = prompter().open_file(this, QStringLiteral("Select Logo"), QString(),
        QStringLiteral("Image Files (*.png *.jpg *.jpeg *.bmp)"));
    // A cancelled dialog gives an empty path, and the current logo then stays as it is.
    if (chosen.isEmpty())
        return;
    // Set before the preview is shown, because show_logo_preview fills the card's cache only when
    // its argument equals logo_path. In the other order the file could be decoded a second time
    // for the card.
    logo_path = chosen;
    show_logo_preview(chosen);
    update_live_preview();
}

// Decodes the file once and serves two sizes from it: up to 140 by 140 for this box and, through
// the cache, up to 100 by 60 for the live card.
void ReceiptApp::show_logo_preview(const QString &file_path)
{
    // A file that cannot be decoded gives a null image, which is passed on as an empty pixmap
    // instead of being scaled.
    const QImage image = logo_picture(file_path);
    show_picture(
        logo_preview, image.isNull() ? QPixmap() : fitted(image, kLogoBoxSide, kLogoBoxSide));

    // The card shows the same file; the picture just decoded spares it a second decoding.
    if (file_path == logo_path) {
        // Either this or update_live_preview may need the cache first, so each creates it when it
        // is absent.
        if (!preview_logo_cache_)
            preview_logo_cache_ = std::make_unique<PreviewLogoCache>();
        // Hands over the unscaled image, since keep does its own scaling; the smaller card picture
        // is not made from the one already reduced for this box.
        preview_logo_cache_->keep(QFileInfo(file_path), image);
    }
}
