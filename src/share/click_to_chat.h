#pragma once

#include <QString>
#include <QUrl>

#include <optional>

#include "model/receipt_form.h"

// WhatsApp click-to-chat links: a base address, "/", a phone number in international form and,
// optionally, "?text=" with a prefilled message.

// The text as UTF-8 with every byte written as "%XX" (upper-case hex), except the ASCII letters,
// the digits and "-", ".", "_", "~", "/". A blank becomes "%20", never "+".
QString percent_encode(const QString &text);

// A local number that starts with "0" gets the country code 234 in place of that one zero; a
// leading "+" is dropped. Nothing else is cleaned: blanks, dashes and brackets stay.
QString rewrite_phone(const QString &phone);

// The seven-line message announcing a document; an empty customer reads "Customer" and an empty
// business "Our Company".
QString handoff_message(const QString &customer, const QString &document_type,
    const QString &document_number, const QString &business);

// base_address "/" phone, plus "?text=" and the encoded message when the message is not empty.
// The phone is only ever a path: whatever it holds, the link keeps the base address's scheme,
// host and port, or no link is made (also when the base address is not a usable web address).
std::optional<QUrl> click_to_chat_link(
    const QString &base_address, const QString &phone, const QString &message = {});

// The same with the click-to-chat base address fixed when the application was built.
std::optional<QUrl> customer_chat_link(const QString &phone, const QString &message);

// The customer's chat with the message announcing the form's document: the trimmed phone
// rewritten (rewrite_phone), and the trimmed customer, type, number and business in the
// message.
std::optional<QUrl> document_handoff_link(const ReceiptForm &form);

// Build-time settings: the click-to-chat base address and the support contact number.
QString click_to_chat_base_address();
QString support_contact_number();

// The chat with the support contact, without a prefilled text.
std::optional<QUrl> support_chat_link();
