#include "model/casing.h"

#include <QStringList>

#include <string>

#include "model/utf8_text.h"

namespace {

bool is_mark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

// A letter that follows a letter takes its full lower case, which for a few letters is longer
// than one character: Qt's one-character lower case of U+0130 (capital I with dot above) is the
// letter itself, its full lower case "i" with a combining dot above.
void append_lower(std::u32string &out, char32_t c)
{
    const char32_t single = QChar::toLower(c);
    if (single != c || QChar::category(c) != QChar::Letter_Uppercase) {
        out.push_back(single);
        return;
    }
    for (const char32_t lower : QStringView(QChar::fromUcs4(c)).toString().toLower().toUcs4())
        out.push_back(lower);
}

// Word-initial letters take their title case form, which is the upper case for all but the few
// digraph letters (U+01C4 and kin), where it is the capital-small pair.
char32_t to_initial_case(char32_t c)
{
    return QChar::toTitleCase(c);
}

QString name_title_case(const std::u32string &text)
{
    std::u32string out;
    out.reserve(text.size());
    bool after_letter = false;
    for (char32_t c : text) {
        if (QChar::isLetter(c)) {
            if (after_letter)
                append_lower(out, c);
            else
                out.push_back(to_initial_case(c));
            after_letter = true;
        } else if (is_mark(c)) {
            out.push_back(c); // an accent keeps the state of the letter it sits on
        } else {
            out.push_back(c);
            after_letter = false;
        }
    }
    return text_of_code_points(out);
}

// Characters as the reader counts them: a combining accent is part of the letter before it, so a
// decomposed "É" counts once, as its precomposed form does.
size_t character_count(const std::u32string &word)
{
    size_t count = 0;
    for (char32_t c : word) {
        if (!is_mark(c))
            ++count;
    }
    return count;
}

bool is_short_upper_word(const std::u32string &word)
{
    bool has_letter = false;
    for (char32_t c : word) {
        if (!QChar::isLetter(c))
            continue;
        has_letter = true;
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Letter_Lowercase || category == QChar::Letter_Titlecase)
            return false;
    }
    return has_letter && character_count(word) <= 5;
}

bool has_digit(const std::u32string &word)
{
    for (char32_t c : word) {
        if (QChar::isDigit(c))
            return true;
    }
    return false;
}

QString capitalized(const std::u32string &word)
{
    std::u32string out;
    out.reserve(word.size());
    for (size_t i = 0; i < word.size(); ++i) {
        if (i == 0)
            out.push_back(to_initial_case(word[i]));
        else
            append_lower(out, word[i]);
    }
    return text_of_code_points(out);
}

QString item_word_case(const QString &word)
{
    const std::u32string chars = word.toStdU32String();
    if (is_short_upper_word(chars))
        return word;
    if (has_digit(chars))
        return word.toUpper();
    return capitalized(chars);
}

} // namespace

QString normalize_name_case(const QString &text)
{
    return name_title_case(text.simplified().toStdU32String());
}

QString normalize_item_case(const QString &text)
{
    const QString tidy = text.simplified();
    if (tidy.isEmpty())
        return {};
    const QStringList words = tidy.split(u' ');
    QStringList cased;
    cased.reserve(words.size());
    for (const QString &word : words)
        cased << item_word_case(word);
    return cased.join(u' ');
}
