#pragma once

// Saving the form's business details as the business profile, and reading them back.

#include <QString>

#include "model/receipt_form.h"
#include "model/result.h"
#include "storage/business_profile.h"

// The profile a form saves: its business details, choices, VAT rate, logo, payment details and
// notes, prepared for saving (see prepared_for_saving).
BusinessProfile profile_of(const ReceiptForm &form);

// Writes the profile; refused without a business name, which `missing_name` then says.
struct ProfileSaved {
    bool missing_name = false;
    Status written;

    bool ok() const { return !missing_name && written.ok(); }
};
ProfileSaved save_profile(const ReceiptForm &form, const QString &profile_file);

// The profile file as found: none yet, one that could not be read (`failure`), or one read in
// form order, possibly stopped at a value of the wrong type (see ProfileRead).
struct ProfileLoaded {
    bool missing = false;
    Status read;
    ProfileRead profile;
};
ProfileLoaded load_profile(const QString &profile_file);
