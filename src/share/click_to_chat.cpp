#include "share/click_to_chat.h"

#include <QStringList>

#include <string_view>

namespace {

// The support number must be digits only, in international form without "+": catch a wrong
// build setting when compiling rather than when a user presses "Contact Support".
constexpr bool is_digits_only(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}
static_assert(is_digits_only(LEDGERINE_SUPPORT_NUMBER),
    "LEDGERINE_SUPPORT_NUMBER must be the country code and number, digits only");
static_assert(std::string_view(LEDGERINE_WHATSAPP_BASE_URL).starts_with("https://")
        || std::string_view(LEDGERINE_WHATSAPP_BASE_URL).starts_with("http://"),
    "LEDGERINE_WHATSAPP_BASE_URL must be a web address such as https://wa.me");

} // namespace

QString percent_encode(const QString &text)
{
    // Qt keeps the unreserved characters and encodes everything else in upper-case hex; only
    // "/" is added to what it keeps.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("/")));
}

QString rewrite_phone(const QString &phone)
{
    if (phone.startsWith(QLatin1Char('0')))
        return QStringLiteral("234") + phone.mid(1);
    if (phone.startsWith(QLatin1Char('+')))
        return phone.mid(1);
    return phone;
}

QString handoff_message(const QString &customer, const QString &document_type,
    const QString &document_number, const QString &business)
{
    const QStringList lines = {
        QStringLiteral("Hello ") + (customer.isEmpty() ? QStringLiteral("Customer") : customer)
            + QLatin1Char(','),
        QString(),
        QStringLiteral("Your ") + document_type + QStringLiteral(" is ready."),
        QStringLiteral("Document No: ") + document_number,
        QString(),
        QStringLiteral("Thank you for your patronage."),
        QStringLiteral("- ") + (business.isEmpty() ? QStringLiteral("Our Company") : business),
    };
    return lines.join(QLatin1Char('\n'));
}

std::optional<QUrl> click_to_chat_link(
    const QString &base_address, const QString &phone, const QString &message)
{
    const QUrl base(base_address.trimmed(), QUrl::StrictMode);
    const QString scheme = base.scheme();
    if (!base.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        || base.host().isEmpty() || base.hasQuery() || base.hasFragment())
        return std::nullopt;

    QString path = base.path(QUrl::FullyDecoded);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);

    // Given in decoded form, the phone can only ever be path text: a "?", "#", "%" or "@" in it
    // is encoded, so it cannot start a query, a fragment or another host.
    QUrl link = base;
    link.setPath(path + QLatin1Char('/') + phone, QUrl::DecodedMode);
    const QString query = message.isEmpty()
        ? QString()
        : QString(QStringLiteral("text=") + percent_encode(message));
    if (!query.isEmpty())
        link.setQuery(query, QUrl::StrictMode);

    // Read the finished link back as a browser would and make sure it still goes where the
    // base address points, with the message exactly as encoded.
    const QUrl reread = QUrl::fromEncoded(link.toEncoded(), QUrl::StrictMode);
    if (!reread.isValid() || reread.scheme() != scheme || reread.host() != base.host()
        || reread.port() != base.port() || reread.userInfo() != base.userInfo()
        || reread.query(QUrl::FullyEncoded) != query || reread.hasFragment())
        return std::nullopt;
    return link;
}

std::optional<QUrl> document_handoff_link(const ReceiptForm &form)
{
    return customer_chat_link(rewrite_phone(form.customer.phone.trimmed()),
        handoff_message(form.customer.name.trimmed(), form.header.document_type.trimmed(),
            form.header.number.trimmed(), form.business.business_name.trimmed()));
}

QString click_to_chat_base_address()
{
    return QStringLiteral(LEDGERINE_WHATSAPP_BASE_URL);
}

QString support_contact_number()
{
    return QStringLiteral(LEDGERINE_SUPPORT_NUMBER);
}

std::optional<QUrl> customer_chat_link(const QString &phone, const QString &message)
{
    return click_to_chat_link(click_to_chat_base_address(), phone, message);
}

std::optional<QUrl> support_chat_link()
{
    return click_to_chat_link(click_to_chat_base_address(), support_contact_number());
}
