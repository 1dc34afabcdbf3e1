#pragma once

// What the window's live card shows of the form: a few lines that follow every keystroke, each
// with a stand-in while its field is empty.

#include <QString>

#include "model/receipt_form.h"
#include "render/canvas.h"

struct CardTexts {
    QString business_name; // "Business Name" while empty
    QString tagline; // "Business Tagline" while empty
    QString document_type; // in capitals; "INVOICE" while empty
    QString customer; // "Customer: " and the name, or "-"
    QString document_number; // "Doc No: " and the number, or "-"
    QString template_line; // "Template: <name> | Currency: <symbol>"
    QString notes; // the first three non-empty note lines, or a placeholder
    Rgb accent; // the template's colour for the document type, in the light look

    friend bool operator==(const CardTexts &, const CardTexts &) = default;
};

CardTexts card_texts_of(const ReceiptForm &form);
