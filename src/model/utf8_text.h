#pragma once

// Text from UTF-8 bytes with every character kept. Qt's own conversions (QString::fromUtf8,
// fromStdString, fromUcs4, QUrl's percent decoding) drop a U+FEFF at the start of the text,
// taking it for a byte order mark; inside a name or a note it is a character the user typed.
// Only a byte order mark at the very start of a file is skipped, where the file is read.

#include <QByteArrayView>
#include <QString>

#include <string>

// Invalid sequences become U+FFFD, as with QString::fromUtf8.
QString utf8_text(QByteArrayView bytes);
inline QString utf8_text(const std::string &bytes)
{
    return utf8_text(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// Text from code points, a leading U+FEFF included.
QString text_of_code_points(const std::u32string &code_points);
