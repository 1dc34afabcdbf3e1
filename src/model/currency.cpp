#include "model/currency.h"

#include <array>

namespace {

// The symbols outside ASCII are spelled by code point so the table does not depend on the
// encoding this file is read in: U+20A6 naira sign, U+20B5 cedi sign, U+00A3 pound sign.
const std::array<CurrencyEntry, 7> &currency_table()
{
    static const std::array<CurrencyEntry, 7> table { {
        { QStringLiteral("NGN - Nigerian Naira"),
            { QStringLiteral("NGN"), QString(QChar(0x20A6)), QStringLiteral("Naira"),
                QStringLiteral("Kobo"), QStringLiteral("K") } },
        { QStringLiteral("ZAR - South African Rand"),
            { QStringLiteral("ZAR"), QStringLiteral("R"), QStringLiteral("Rand"),
                QStringLiteral("Cents"), QStringLiteral("c") } },
        { QStringLiteral("GHS - Ghana Cedi"),
            { QStringLiteral("GHS"), QStringLiteral("GH") + QChar(0x20B5), QStringLiteral("Cedi"),
                QStringLiteral("Pesewas"), QStringLiteral("p") } },
        { QStringLiteral("KES - Kenyan Shilling"),
            { QStringLiteral("KES"), QStringLiteral("KSh"), QStringLiteral("Shilling"),
                QStringLiteral("Cents"), QStringLiteral("c") } },
        { QStringLiteral("XOF - CFA Franc"),
            { QStringLiteral("XOF"), QStringLiteral("CFA"), QStringLiteral("Franc"),
                QStringLiteral("Centimes"), QStringLiteral("c") } },
        { QStringLiteral("USD - US Dollar"),
            { QStringLiteral("USD"), QStringLiteral("$"), QStringLiteral("Dollar"),
                QStringLiteral("Cents"), QStringLiteral("c") } },
        { QStringLiteral("GBP - British Pound"),
            { QStringLiteral("GBP"), QString(QChar(0x00A3)), QStringLiteral("Pound"),
                QStringLiteral("Pence"), QStringLiteral("p") } },
    } };
    return table;
}

} // namespace

std::span<const CurrencyEntry> currencies()
{
    return currency_table();
}

const CurrencyInfo &currency_info_for(const QString &display_name)
{
    const auto &table = currency_table();
    for (const CurrencyEntry &entry : table) {
        if (entry.display_name == display_name)
            return entry.info;
    }
    return table.front().info; // the default currency, NGN, leads the table
}
