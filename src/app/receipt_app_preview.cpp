/*
 * Keeps the preview card and the logo box in step with the form. update_live_preview reads the
 * form, turns it into card texts and puts them on the labels, then takes the logo from
 * preview_logo_cache_ so that an unchanged file need not be decoded on each update. upload_logo
 * sets logo_path first, because show_logo_preview compares against it before filling that cache,
 * and updates the card last.
 */
#include "app/receipt_app.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include "app/form_binding.h"
#include "app/preview_logo_cache.h"
#include "app/theme_sheets.h"
#include "workflow/card_texts.h"

namespace {

constexpr int kCardLogoWidth = 100;
constexpr int kCardLogoHeight = 60;
constexpr int kLogoBoxSide = 140;

QPixmap fitted(const QImage &image, int width, int height)
{
    // The shape is kept, so a 400 by 200 image becomes 100 by 50 in the 100 by 60 card area.
    // Smaller images are enlarged.
    return QPixmap::fromImage(
        image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Typed text is shown as typed, never read as markup.
void show_text(QLabel *label, const QString &text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

void show_picture(QLabel *label, const QPixmap &picture)
{
    // The label is touched only when its content would change. Equal cache keys mean the same
    // pixmap, so setting it again would only cause a needless repaint.
    if (picture.isNull()) {
        if (!label->text().isEmpty() || !label->pixmap().isNull())
            label->clear();
    } else if (label->pixmap().cacheKey() != picture.cacheKey()) {
        label->setPixmap(picture);
    }
}

} // namespace

void ReceiptApp::PreviewLogoCache::keep(const QFileInfo &file, const QImage &image)
{
    // Path, size and modification time are stored with the picture to identify the file it came
    // from.
    path = file.filePath();
    size = file.size();
    modified = file.lastModified();
    // An image that could not be decoded is kept as a null pixmap, which show_picture treats as an
    // empty label.
    picture = image.isNull() ? QPixmap() : fitted(image, kCardLogoWidth, kCardLogoHeight);
}

void ReceiptApp::update_live_preview()
{
    const CardTexts card = card_texts_of(read_form(*this));
    show_text(preview_business_name, card.business_name);
    show_text(preview_tagline, card.tagline);
    show_text(preview_doc_type, card.document_type);
    show_text(preview_customer, card.customer);
    show_text(preview_doc_number, card.document_number);
    show_text(preview_template, card.template_line);
    show_text(preview_notes, card.notes);

    const QFileInfo logo_file(logo_path);
    if (!logo_path.isEmpty() && logo_file.exists()) {
        if (!preview_logo_cache_)
            preview_logo_cache_ = std::make_unique<PreviewLogoCache>();
        if (!preview_logo_cache_->holds(logo_file))
            preview_logo_cache_->keep(logo_file, QImage(logo_path));
        show_picture(preview_logo, preview_logo_cache_->picture);
    } else {
        show_text(preview_logo, QStringLiteral("No Logo"));
    }

    // Restyling re-polishes the label, so only when the accent really changes.
    const QString accent_look
        = QStringLiteral("font-size: 16px; font-weight: 800; color: %1;")
              .arg(card_accent(QColor(card.accent.r, card.accent.g, card.accent.b).name(),
                  theme_from_name(current_theme)));
    if (preview_doc_type->styleSheet() != accent_look)
        preview_doc_type->setStyleSheet(accent_look);
}

void ReceiptApp::upload_logo()
{
    const QString chosen = prompter().open_file(this, QStringLiteral("Select Logo"), QString(),
        QStringLiteral("Image Files (*.png *.jpg *.jpeg *.bmp)"));
    // Cancelling the dialog gives an empty path and leaves the current logo as it was.
    if (chosen.isEmpty())
        return;
    logo_path = chosen;
    show_logo_preview(chosen);
    update_live_preview();
}

void ReceiptApp::show_logo_preview(const QString &file_path)
{
    const QImage image(file_path);
    show_picture(
        logo_preview, image.isNull() ? QPixmap() : fitted(image, kLogoBoxSide, kLogoBoxSide));

    // The card shows the same file; the picture just decoded spares it a second decoding.
    if (file_path == logo_path) {
        if (!preview_logo_cache_)
            preview_logo_cache_ = std::make_unique<PreviewLogoCache>();
        preview_logo_cache_->keep(QFileInfo(file_path), image);
    }
}
