/*
 * Decodes UTF-8 in one stateless pass and appends code points singly, so neither way strips a
 * leading U+FEFF.
 */
#include "model/utf8_text.h"

#include <QStringDecoder>

QString utf8_text(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QString text_of_code_points(const std::u32string &code_points)
{
    QString text;
    // A minimum: code points above U+FFFF take two UTF-16 units.
    text.reserve(static_cast<qsizetype>(code_points.size()));
    for (const char32_t c : code_points)
        text += QChar::fromUcs4(c);
    return text;
}
