#include "app/receipt_app.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include "app/preview_logo_cache.h"
#include "app/theme_sheets.h"

namespace {

constexpr int kCardLogoWidth = 100;
constexpr int kCardLogoHeight = 60;
constexpr int kLogoBoxSide = 140;

QString or_default(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

// Line feed, carriage return and the other characters that end a line in Unicode text.
bool ends_line(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x001C:
    case 0x001D:
    case 0x001E:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// The first three non-empty lines of the notes, each trimmed, one under the other.
QString notes_preview(const QString &plain_text)
{
    const QString placeholder = QStringLiteral("Notes preview will appear here.");
    const QString notes = plain_text.trimmed();
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= notes.size() && lines.size() < 3; ++i) {
        if (i < notes.size() && !ends_line(notes.at(i)))
            continue;
        const QString line = notes.mid(start, i - start).trimmed();
        if (!line.isEmpty())
            lines << line;
        start = i + 1;
    }
    return lines.isEmpty() ? placeholder : lines.join(QLatin1Char('\n'));
}

QString accent_colour(const QString &template_name)
{
    if (template_name == QLatin1String("Minimal Clean"))
        return QStringLiteral("#5b6472");
    if (template_name == QLatin1String("Premium Corporate"))
        return QStringLiteral("#14234d");
    return QStringLiteral("#153e96");
}

QPixmap fitted(const QImage &image, int width, int height)
{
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
    path = file.filePath();
    size = file.size();
    modified = file.lastModified();
    picture = image.isNull() ? QPixmap() : fitted(image, kCardLogoWidth, kCardLogoHeight);
}

void ReceiptApp::update_live_preview()
{
    const QString business
        = or_default(business_name_input->text().trimmed(), QStringLiteral("Business Name"));
    const QString tagline
        = or_default(tagline_input->text().trimmed(), QStringLiteral("Business Tagline"));
    const QString document_type = or_default(
        document_type_input->currentText().trimmed().toUpper(), QStringLiteral("INVOICE"));
    const QString customer = or_default(customer_name_input->text().trimmed(), QStringLiteral("-"));
    const QString number = or_default(invoice_number_input->text().trimmed(), QStringLiteral("-"));
    const QString template_name = or_default(
        template_selector_input->currentText().trimmed(), QStringLiteral("Classic Blue"));
    const QString symbol = get_currency_symbol();
    const QString notes = notes_preview(receipt_notes_input->toPlainText());

    show_text(preview_business_name, business);
    show_text(preview_tagline, tagline);
    show_text(preview_doc_type, document_type);
    show_text(preview_customer, QStringLiteral("Customer: ") + customer);
    show_text(preview_doc_number, QStringLiteral("Doc No: ") + number);
    show_text(preview_template,
        QStringLiteral("Template: ") + template_name + QStringLiteral(" | Currency: ") + symbol);
    show_text(preview_notes, notes);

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
              .arg(card_accent(accent_colour(template_name), theme_from_name(current_theme)));
    if (preview_doc_type->styleSheet() != accent_look)
        preview_doc_type->setStyleSheet(accent_look);
}

void ReceiptApp::upload_logo()
{
    const QString chosen = prompter().open_file(this, QStringLiteral("Select Logo"), QString(),
        QStringLiteral("Image Files (*.png *.jpg *.jpeg *.bmp)"));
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
