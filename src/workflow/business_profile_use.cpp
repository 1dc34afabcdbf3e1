/*
 * Carries business details from the form to a JSON file and back to a profile. Saving goes through
 * profile_of, so the name is checked and the file written from the same prepared profile; loading
 * keeps an absent file apart from one that could not be read.
 */
#include "workflow/business_profile_use.h"

#include "storage/bounded_read.h"

BusinessProfile profile_of(const ReceiptForm &form)
{
    BusinessProfile profile;
    // Assigns only the base part of the profile; its other fields need their own lines below.
    static_cast<BusinessDetails &>(profile) = form.business;
    profile.template_name = form.template_name;
    profile.currency_name = form.currency_name;
    profile.document_type = form.header.document_type;
    profile.vat_percent = form.totals.vat_percent;
    profile.logo_path = form.logo_path;
    profile.account_name = form.payment.account_name;
    profile.account_number = form.payment.account_number;
    profile.bank_name = form.payment.bank_name;
    profile.receipt_notes = form.notes;
    profile.show_payment_details = form.payment.show;
    return prepared_for_saving(std::move(profile));
}

ProfileSaved save_profile(const ReceiptForm &form, const QString &profile_file)
{
    const BusinessProfile profile = profile_of(form);
    // Checked before the write, so a refused save leaves an existing profile file as it was.
    if (profile.business_name.isEmpty())
        return { true, {} };
    const WriteResult written = write_json_file(profile_file, business_profile_json(profile));
    if (!written.ok())
        return { false, Failure { written.error } };
    return {};
}

ProfileLoaded load_profile(const QString &profile_file)
{
    ProfileLoaded loaded;
    const JsonReadResult read = read_json_file(profile_file, kSmallFileLimit);
    if (read.status == JsonReadStatus::missing) {
        loaded.missing = true;
        return loaded;
    }
    if (!read.ok()) {
        loaded.read = Failure { read.error };
        return loaded;
    }
    loaded.profile = business_profile_from_json(read.value);
    return loaded;
}
