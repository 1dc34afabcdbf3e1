#pragma once

// The document as the user filled in the form: every field, as typed or chosen, before any
// trimming, casing or drawing. Generation, the business profile and the page all start from
// these values, so each field of the form is declared once, here.

#include <QDate>
#include <QString>

#include <vector>

#include "model/item_row.h"

// The business details that go on every document. The business profile stores them under
// these names; the page draws them.
struct BusinessDetails {
    QString business_name;
    QString tagline;
    QString address;
    QString email;
    QString phone;
    QString tin;
    QString cac_number;
    QString website;
    QString business_header_line; // the banner text; empty gives the standard banner

    friend bool operator==(const BusinessDetails &, const BusinessDetails &) = default;
};

// Who the document is for.
struct CustomerDetails {
    QString name;
    QString phone;

    friend bool operator==(const CustomerDetails &, const CustomerDetails &) = default;
};

// What the document is: its type ("Invoice", ...), its number (empty: draw the next one) and
// its date.
struct DocumentHeader {
    QString document_type;
    QString number;
    QDate date;

    friend bool operator==(const DocumentHeader &, const DocumentHeader &) = default;
};

// The totals as the form shows them: computed by the form from the rows, and used as shown.
struct TotalsTexts {
    QString vat_percent;
    QString subtotal;
    QString vat_amount;
    QString gross_total;
    QString amount_in_words;

    friend bool operator==(const TotalsTexts &, const TotalsTexts &) = default;
};

// Where the customer pays, and whether the page shows it.
struct PaymentDetails {
    bool show = false;
    QString account_name;
    QString account_number;
    QString bank_name;

    friend bool operator==(const PaymentDetails &, const PaymentDetails &) = default;
};

struct ReceiptForm {
    BusinessDetails business;
    CustomerDetails customer;
    DocumentHeader header;
    // Every row of the item grid in grid order, empty ones too, so that a row keeps the
    // number the user sees; each cell trimmed.
    std::vector<ItemRow> items;
    TotalsTexts totals;
    PaymentDetails payment;
    QString notes;
    QString template_name;
    QString currency_name;
    QString logo_path; // empty: no logo

    friend bool operator==(const ReceiptForm &, const ReceiptForm &) = default;
};
