#pragma once

#include <QString>

#include <span>

// One currency a document can be written in.
struct CurrencyInfo {
    QString code;
    QString symbol;
    QString major; // main unit, singular, used in the amount in words
    QString minor; // hundredth unit, plural, used in the amount in words
    QString minor_symbol; // heads the fraction column on the page
};

struct CurrencyEntry {
    QString display_name; // e.g. "NGN - Nigerian Naira"; the currency's identity everywhere
    CurrencyInfo info;
};

inline const QString kDefaultCurrencyName = QStringLiteral("NGN - Nigerian Naira");

// The seven currencies, in the order the selector lists them.
std::span<const CurrencyEntry> currencies();

// The entry of a display name; the default currency when the name is not in the table.
const CurrencyInfo &currency_info_for(const QString &display_name);
