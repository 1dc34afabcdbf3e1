#pragma once

#include <QString>

// Money text: an optional "-", the whole part grouped in threes with ",", a "." and exactly two
// decimals (1,234.50). Rounded from the exact binary value of the double, an exact tie going to
// the even digit, so 2.675 gives 2.67 and 1234.565 gives 1,234.57. A value that rounds to zero
// from below keeps its sign (-0.00). Infinities and not-a-number give "inf", "-inf" and "nan".
QString format_currency(double value);

// The money text of a typed number, read as by parse_float (so unreadable text gives 0.00).
QString format_currency(const QString &text);

// The split form of an amount as the page shows it: the grouped whole part, with "-" only when
// that whole part is below zero (-0.5 gives "0" and "50"), and the two decimals.
// Not-a-number counts as 0; an infinity gives "inf" or "-inf" and "00".
struct CurrencyParts {
    QString whole;
    QString cents;

    friend bool operator==(const CurrencyParts &, const CurrencyParts &) = default;
};
CurrencyParts split_currency_parts(double value);
