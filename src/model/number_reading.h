#pragma once

#include <QString>

#include <optional>

// Reads a number the user typed. Every "," is removed wherever it stands and surrounding
// whitespace is trimmed; what is left must be a decimal floating-point number: an optional sign,
// digits with an optional "." (either side may be empty, not both), an optional exponent, and a
// single "_" allowed between two digits. "inf", "infinity" and "nan" in any letter case, signed or
// not, read as such; a value too large for a double reads as infinity. Anything else reads as 0.0.
// Only ASCII digits count, and the result never depends on the machine's locale.
double parse_float(const QString &text);

// A whole number written leniently: surrounding whitespace trimmed, an optional "+" or "-",
// ASCII digits with leading zeros allowed and a single "_" allowed between two digits.
// No "," is removed here. Holds the sign ("-" or empty) and the digits without leading zeros
// ("0" for zero, which never carries a sign), so that numbers of any length survive.
struct WholeNumberText {
    bool negative = false;
    QString digits;

    friend bool operator==(const WholeNumberText &, const WholeNumberText &) = default;
};
std::optional<WholeNumberText> parse_whole_number(const QString &text);
