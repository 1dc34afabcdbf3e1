/*
 * Turns a document type and a stored counter into a printed number such as INV-0001. The type
 * gives the prefix, the prefix names the counter file, and the file's bytes become a sign and
 * digit string that is stepped and formatted. Counting works on decimal text, so no integer type
 * limits it.
 */
#include "model/document_number.h"

#include <QStringDecoder>

#include <array>

namespace {

struct PrefixEntry {
    const char16_t *document_type;
    const char16_t *prefix;
};

constexpr std::array<PrefixEntry, 4> kPrefixes { {
    { u"Invoice", u"INV" },
    { u"Receipt", u"REC" },
    { u"Proforma Invoice", u"PRO" },
    { u"Sales Receipt", u"SAL" },
} };

} // namespace

QStringList document_types()
{
    QStringList types;
    for (const PrefixEntry &entry : kPrefixes)
        types << QString::fromUtf16(entry.document_type);
    return types;
}

QString document_prefix(const QString &document_type)
{
    const QString type = document_type.trimmed();
    // The match is exact and case-sensitive after trimming, so "invoice" falls through to DOC.
    for (const PrefixEntry &entry : kPrefixes) {
        if (type == QStringView(entry.document_type))
            return QString::fromUtf16(entry.prefix);
    }
    return QStringLiteral("DOC");
}

QString counter_file_name(const QString &prefix)
{
    return prefix.toLower() + QStringLiteral("_counter.txt");
}

std::optional<WholeNumberText> read_counter(const QByteArray &content)
{
    QStringDecoder decoder(QStringDecoder::Utf8); // skips a leading byte order mark
    const QString text = decoder.decode(content);
    if (decoder.hasError())
        return std::nullopt;
    return parse_whole_number(text);
}

WholeNumberText next_counter(const WholeNumberText &current)
{
    // Relies on a negative number having a non-zero digit, as parse_whole_number ensures;
    // otherwise the borrow loop would run off the front. For -100 the zeros become 9 and the 1
    // becomes 0, giving "099", then "99".
    if (current.negative) {
        // -(n) + 1 = -(n - 1); -1 + 1 is plain zero.
        QString digits = current.digits;
        qsizetype i = digits.size() - 1;
        while (digits[i] == u'0') {
            digits[i] = u'9';
            --i;
        }
        digits[i] = QChar(digits[i].unicode() - 1);
        qsizetype first = 0;
        while (first < digits.size() - 1 && digits[first] == u'0')
            ++first;
        digits.remove(0, first);
        if (digits == u"0")
            return { false, digits };
        return { true, digits };
    }
    QString digits = current.digits;
    qsizetype i = digits.size() - 1;
    while (i >= 0 && digits[i] == u'9') {
        digits[i] = u'0';
        --i;
    }
    // Every digit was 9: 99 has become "00" and needs a new leading 1.
    if (i < 0)
        digits.prepend(u'1');
    else
        digits[i] = QChar(digits[i].unicode() + 1);
    return { false, digits };
}

QString counter_text(const WholeNumberText &number)
{
    return number.negative ? u'-' + number.digits : number.digits;
}

QString document_number_text(const QString &prefix, const WholeNumberText &number)
{
    const QString sign = number.negative ? QStringLiteral("-") : QString();
    const qsizetype width = 4 - sign.size();
    // The clamp leaves numbers wider than four places unpadded and uncut.
    const QString padding(qMax<qsizetype>(0, width - number.digits.size()), u'0');
    return prefix + u'-' + sign + padding + number.digits;
}
