/*
 * Spells an amount by splitting it into whole and hundredth parts, putting each into words and
 * joining them with the currency's unit names.
 */
#include "model/amount_words.h"

#include "model/money_text.h"
#include "model/number_words.h"

#include <cmath>

namespace {

QString whole_number_words(const QString &digits)
{
    const QByteArray ascii = digits.toLatin1();
    return clean_number_words(
        number_to_words(std::string_view(ascii.constData(), static_cast<size_t>(ascii.size()))));
}

} // namespace

QString clean_number_words(QString words)
{
    words.remove(u',');
    // The blank in front keeps "thousand" whole, and the one behind still parts the words: "one
    // hundred and five" becomes "one hundred five".
    words.remove(QLatin1String(" and"));
    bool after_letter = false;
    for (QChar &c : words) {
        if (c.isLetter()) {
            c = after_letter ? c.toLower() : c.toUpper();
            after_letter = true;
        } else {
            after_letter = false;
        }
    }
    return words;
}

QString amount_to_words(double amount, const CurrencyInfo &currency)
{
    if (!std::isfinite(amount))
        return {};
    const CurrencyParts parts = split_currency_parts(amount);
    QString whole = parts.whole;
    // Commas that group the digits must go, as the converter is given the bare number.
    whole.remove(u',');
    const int minor = parts.cents.toInt();

    QString result = whole_number_words(whole) + u' ' + currency.major;
    if (minor > 0)
        result += QLatin1String(", ") + whole_number_words(parts.cents) + u' ' + currency.minor;
    result += QLatin1String(" Only");
    return result;
}
