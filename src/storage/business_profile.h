#pragma once

#include <QString>

#include "model/receipt_form.h"
#include "storage/json_file.h"

// The business details and the form's usual choices, as business_profile.json stores them. The
// member defaults are the values a profile without that key loads as.
struct BusinessProfile : BusinessDetails {
    QString template_name = QStringLiteral("Classic Blue");
    QString currency_name = QStringLiteral("NGN - Nigerian Naira");
    QString document_type = QStringLiteral("Invoice");
    QString vat_percent = QStringLiteral("7.5");
    QString logo_path;
    QString account_name;
    QString account_number;
    QString bank_name;
    QString receipt_notes;
    bool show_payment_details = false;

    friend bool operator==(const BusinessProfile &, const BusinessProfile &) = default;
};

inline const QString kProfileFileName = QStringLiteral("business_profile.json");

// Blanks at both ends are removed from every typed field except the three selector texts and
// the logo path; inner line breaks of the notes stay.
BusinessProfile prepared_for_saving(BusinessProfile profile);

// The nineteen keys, in file order.
Json business_profile_json(const BusinessProfile &profile);

// The fields in the order a load puts them into the form: file order, with the logo last.
enum class ProfileField {
    business_name,
    tagline,
    address,
    email,
    phone,
    tin,
    cac_number,
    website,
    business_header_line,
    template_name,
    currency_name,
    document_type,
    vat_percent,
    account_name,
    account_number,
    bank_name,
    receipt_notes,
    show_payment_details,
    logo_path,
};
inline constexpr int kProfileFieldCount = 19;

// A profile read in form order. Reading stops at the first value of the wrong type: the fields
// before it (`fields_read` of them, counted in ProfileField order) hold the file's values or their
// defaults, and `error` says what was wrong. A content that is not an object reads no field.
struct ProfileRead {
    BusinessProfile profile;
    int fields_read = 0;
    QString error;

    bool ok() const { return error.isEmpty(); }
    bool has(ProfileField field) const { return static_cast<int>(field) < fields_read; }
};
ProfileRead business_profile_from_json(const Json &json);
