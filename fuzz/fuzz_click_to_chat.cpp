// Click-to-chat links from arbitrary typed phone numbers and messages: whatever was typed, a link
// that is made goes to the click-to-chat host and nowhere else, carries the phone only as its
// path and the message only as its one query value, encoded so that it decodes back exactly.

#include <QUrl>

#include "fuzz_support.h"
#include "model/utf8_text.h"
#include "share/click_to_chat.h"

namespace {

bool all_digits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

bool has_noncharacter(const QString &text)
{
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isNonCharacter(c))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The phone and the message are split at the first zero byte.
    const QByteArray bytes = fuzz_bytes(data, size);
    const qsizetype split = bytes.indexOf('\0');
    // Decoded keeping a leading U+FEFF, which QString::fromUtf8 would drop: it is the user's.
    const QString phone = utf8_text(split < 0 ? bytes : bytes.left(split));
    const QString message = split < 0 ? QString() : utf8_text(bytes.mid(split + 1));

    const QString encoded = percent_encode(message);
    for (QChar c : encoded)
        FUZZ_CHECK(c.unicode() < 0x7F && c != u'&' && c != u'#' && c != u'+' && c != u'=');
    // QUrl::fromPercentEncoding drops a leading U+FEFF as it decodes; the bytes carry it.
    FUZZ_CHECK(utf8_text(QByteArray::fromPercentEncoding(encoded.toLatin1())) == message);

    const QString base = click_to_chat_base_address();
    const QUrl base_url(base);
    const QString rewritten = rewrite_phone(phone);
    const std::optional<QUrl> link = click_to_chat_link(base, rewritten, message);
    if (all_digits(rewritten))
        FUZZ_CHECK(link.has_value());
    if (!link)
        return 0;

    // Read back from its text, as the browser gets it.
    const QUrl sent = QUrl::fromEncoded(link->toEncoded(), QUrl::StrictMode);
    FUZZ_CHECK(sent.isValid());
    FUZZ_CHECK(sent.scheme() == base_url.scheme() && sent.host() == base_url.host());
    FUZZ_CHECK(sent.port() == base_url.port() && sent.userInfo().isEmpty());
    FUZZ_CHECK(!sent.hasFragment());
    FUZZ_CHECK(sent.query(QUrl::FullyEncoded)
        == (message.isEmpty() ? QString() : QStringLiteral("text=") + encoded));
    // Qt's URL code mangles noncharacters (U+FFFF, U+1FFFE, U+10FFFF: beyond U+FFFF it writes
    // their surrogates apart); the link still goes where it must, only such a phone reads oddly.
    if (!has_noncharacter(rewritten))
        FUZZ_CHECK(sent.path(QUrl::FullyDecoded).endsWith(QLatin1Char('/') + rewritten));
    return 0;
}
