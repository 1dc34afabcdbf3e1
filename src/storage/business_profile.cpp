/*
 * Turns a BusinessProfile into JSON and back through one table that pairs each text key with its
 * member, so trimming, writing and reading share a single list. Reading holds the logo back to the
 * end, because ProfileRead::has compares a ProfileField with the number of fields read. The table
 * and that enum must therefore change together.
 */
#include "storage/business_profile.h"

#include <array>

#include "model/utf8_text.h"

namespace {

struct TextField {
    const char *key;
    QString BusinessProfile::*member;
    bool trimmed;
};

// File order, without show_payment_details, which is the nineteenth key and not text.
constexpr std::array<TextField, 18> text_fields = { {
    { "business_name", &BusinessProfile::business_name, true },
    { "tagline", &BusinessProfile::tagline, true },
    { "address", &BusinessProfile::address, true },
    { "email", &BusinessProfile::email, true },
    { "phone", &BusinessProfile::phone, true },
    { "tin", &BusinessProfile::tin, true },
    { "cac_number", &BusinessProfile::cac_number, true },
    { "website", &BusinessProfile::website, true },
    { "business_header_line", &BusinessProfile::business_header_line, true },
    { "template_name", &BusinessProfile::template_name, false },
    { "currency_name", &BusinessProfile::currency_name, false },
    { "document_type", &BusinessProfile::document_type, false },
    { "vat_percent", &BusinessProfile::vat_percent, true },
    { "logo_path", &BusinessProfile::logo_path, false },
    { "account_name", &BusinessProfile::account_name, true },
    { "account_number", &BusinessProfile::account_number, true },
    { "bank_name", &BusinessProfile::bank_name, true },
    { "receipt_notes", &BusinessProfile::receipt_notes, true },
} };
// Position of logo_path in text_fields, counted from zero; a row added or removed above it shifts
// this number.
constexpr size_t logo_index = 13;

QString wrong_type(const char *key, const Json &value, const char *expected)
{
    return QStringLiteral("The value of \"%1\" is %2, not %3.")
        .arg(QLatin1String(key), json_kind_text(value), QLatin1String(expected));
}

// One text field from the file: its value, the default when the key is missing, or the reason
// when the value is not text.
QString read_text(const Json &json, const TextField &field, BusinessProfile &profile)
{
    const auto found = json.find(field.key);
    if (found == json.end())
        return {};
    if (!found->is_string())
        return wrong_type(field.key, *found, "text");
    // A missing key has returned before this, so the member keeps the default it was constructed
    // with.
    profile.*field.member = utf8_text(found->get_ref<const std::string &>());
    return {};
}

} // namespace

BusinessProfile prepared_for_saving(BusinessProfile profile)
{
    // The profile came by value, so the caller's own copy keeps its blanks.
    for (const TextField &field : text_fields) {
        if (field.trimmed)
            profile.*field.member = (profile.*field.member).trimmed();
    }
    return profile;
}

Json business_profile_json(const BusinessProfile &profile)
{
    Json json = Json::object();
    for (const TextField &field : text_fields)
        json[field.key] = (profile.*field.member).toStdString();
    json["show_payment_details"] = profile.show_payment_details;
    return json;
}

ProfileRead business_profile_from_json(const Json &json)
{
    ProfileRead read;
    if (!json.is_object()) {
        read.error
            = QStringLiteral("The profile is %1, not a JSON object.").arg(json_kind_text(json));
        return read;
    }
    for (size_t i = 0; i < text_fields.size(); ++i) {
        if (i == logo_index)
            continue;
        // An empty text means success here, so the error can be assigned first and tested through
        // ok().
        if (read.error = read_text(json, text_fields[i], read.profile); !read.ok())
            return read;
        // Counted only once the field is in. If "phone", at index 4, holds a number, the count
        // stays at 4: has(email) is 3 < 4 and true, has(phone) is 4 < 4 and false.
        ++read.fields_read;
    }
    if (const auto found = json.find("show_payment_details"); found != json.end()) {
        if (!found->is_boolean()) {
            read.error = wrong_type("show_payment_details", *found, "true or false");
            return read;
        }
        read.profile.show_payment_details = found->get<bool>();
    }
    // Counted even when the key is missing, since the default then stands. The loop has counted 17
    // texts, this makes 18, and the logo makes 19.
    ++read.fields_read;
    if (read.error = read_text(json, text_fields[logo_index], read.profile); !read.ok())
        return read;
    ++read.fields_read;
    return read;
}
