#include "workflow/card_texts.h"

#include <QStringList>

#include "model/currency.h"
#include "render/template_style.h"

namespace {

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
    // The index goes one past the last character so that the end of the text closes the last line
    // too. For "a\r\nb" the line feed closes an empty line, which is dropped, and i = 4 closes
    // "b". Empty notes make one empty pass and end in the placeholder.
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

} // namespace

CardTexts card_texts_of(const ReceiptForm &form)
{
    // Copied once, at the first call; front() needs the list to hold at least one name.
    static const QString default_template = template_names().front();
    const QString template_name = or_default(form.template_name.trimmed(), default_template);
    const QString symbol = currency_info_for(form.currency_name.trimmed()).symbol;
    CardTexts card;
    card.business_name
        = or_default(form.business.business_name.trimmed(), QStringLiteral("Business Name"));
    card.tagline = or_default(form.business.tagline.trimmed(), QStringLiteral("Business Tagline"));
    card.document_type
        = or_default(form.header.document_type.trimmed().toUpper(), QStringLiteral("INVOICE"));
    card.customer = QStringLiteral("Customer: ")
        + or_default(form.customer.name.trimmed(), QStringLiteral("-"));
    card.document_number = QStringLiteral("Doc No: ")
        + or_default(form.header.number.trimmed(), QStringLiteral("-"));
    card.template_line
        = QStringLiteral("Template: ") + template_name + QStringLiteral(" | Currency: ") + symbol;
    card.notes = notes_preview(form.notes);
    // Looked up by the defaulted name, so an empty template field gets the colour of the template
    // the card names.
    card.accent = get_template_style(template_name).card_accent;
    return card;
}
