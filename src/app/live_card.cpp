// The live mini preview: a card that follows the form at every keystroke.

#include "app/receipt_app.h"

#include <QColor>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include "app/form_binding.h"
#include "app/picture_label.h"
#include "app/preview_logo_cache.h"
#include "app/theme_sheets.h"
#include "workflow/card_texts.h"

namespace {

// The card's logo label is fixed at 120 by 80, so a picture within 100 by 60 leaves at least 10
// pixels free on each side.
constexpr int kCardLogoWidth = 100;
constexpr int kCardLogoHeight = 60;

} // namespace

// Stores the scaled picture together with the path, size and modification time of its file, so a
// file rewritten under the same name can be told from the one that was decoded.
void ReceiptApp::PreviewLogoCache::keep(const QFileInfo &file, const QImage &image)
{
    path = file.filePath();
    size = file.size();
    modified = file.lastModified();
    // An image that could not be decoded is stored as an empty pixmap, so the failure is
    // remembered along with the file's details just like a success.
    picture = image.isNull() ? QPixmap() : fitted(image, kCardLogoWidth, kCardLogoHeight);
}

// Runs on each change of the form, so it reads only the card fields and decodes the logo only when
// the cache does not hold it.
void ReceiptApp::update_live_preview()
{
    const CardTexts card = card_texts_of(read_card_fields(*this));
    show_text(preview_business_name, card.business_name);
    show_text(preview_tagline, card.tagline);
    show_text(preview_doc_type, card.document_type);
    show_text(preview_customer, card.customer);
    show_text(preview_doc_number, card.document_number);
    show_text(preview_template, card.template_line);
    show_text(preview_notes, card.notes);

    const QFileInfo logo_file(logo_path);
    // When the file has disappeared since it was chosen, the card falls back to the text, but
    // logo_path itself is left as it is.
    if (!logo_path.isEmpty() && logo_file.exists()) {
        if (!preview_logo_cache_)
            preview_logo_cache_ = std::make_unique<PreviewLogoCache>();
        // The cache must be brought up to date before its picture is shown below, or the card
        // would show the previous logo.
        if (!preview_logo_cache_->holds(logo_file))
            preview_logo_cache_->keep(logo_file, logo_picture(logo_path));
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

// Only creates the empty labels; their contents come from update_live_preview, which needs them
// all to exist.
QWidget *ReceiptApp::build_preview_box()
{
    preview_box_ref = new QGroupBox(QStringLiteral("Live Mini Preview"));
    auto *layout = new QVBoxLayout(preview_box_ref);
    layout->setSpacing(8);

    preview_logo = new QLabel(preview_box_ref);
    // The fixed size keeps the rest of the card from moving when the logo changes between picture
    // and text.
    preview_logo->setFixedSize(120, 80);
    preview_logo->setAlignment(Qt::AlignCenter);
    preview_business_name = new QLabel(preview_box_ref);
    preview_business_name->setAlignment(Qt::AlignCenter);
    preview_tagline = new QLabel(preview_box_ref);
    preview_tagline->setAlignment(Qt::AlignCenter);
    preview_tagline->setWordWrap(true);
    preview_doc_type = new QLabel(preview_box_ref);
    preview_doc_type->setAlignment(Qt::AlignCenter);
    preview_customer = new QLabel(preview_box_ref);
    preview_customer->setWordWrap(true);
    preview_doc_number = new QLabel(preview_box_ref);
    preview_template = new QLabel(preview_box_ref);
    preview_notes = new QLabel(preview_box_ref);
    preview_notes->setWordWrap(true);

    layout->addWidget(preview_logo, 0, Qt::AlignHCenter);
    for (QLabel *label : { preview_business_name, preview_tagline, preview_doc_type,
             preview_customer, preview_doc_number, preview_template, preview_notes })
        layout->addWidget(label);
    return preview_box_ref;
}
