/*
 * Spells a whole number from its decimal text, so its size is not bound by an integer type. The
 * entry point checks the text, strips sign and leading zeros, and passes the digits on to be split
 * into groups of three, each worded below one thousand and followed by its scale name. Numbers too
 * long for the scale table are cut in two and each half is worded by the same routine.
 */
#include "model/number_words.h"

#include <array>

namespace {

constexpr std::array<const char *, 20> kBelowTwenty { "zero", "one", "two", "three", "four", "five",
    "six", "seven", "eight", "nine", "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen",
    "sixteen", "seventeen", "eighteen", "nineteen" };

constexpr std::array<const char *, 10> kTens { "", "", "twenty", "thirty", "forty", "fifty",
    "sixty", "seventy", "eighty", "ninety" };

// kScale[k] names 1000^k.
constexpr std::array<const char *, 22> kScale { "", "thousand", "million", "billion", "trillion",
    "quadrillion", "quintillion", "sextillion", "septillion", "octillion", "nonillion", "decillion",
    "undecillion", "duodecillion", "tredecillion", "quattuordecillion", "quindecillion",
    "sexdecillion", "septendecillion", "octodecillion", "novemdecillion", "vigintillion" };

constexpr size_t kLargestScale = kScale.size() - 1;
constexpr size_t kLargestScaleDigits = 3 * kLargestScale; // 63 zeros after the one

void append_below_hundred(QString &out, int n)
{
    if (n < 20) {
        out += QLatin1String(kBelowTwenty[n]);
        return;
    }
    out += QLatin1String(kTens[n / 10]);
    if (n % 10 != 0) {
        out += u'-';
        out += QLatin1String(kBelowTwenty[n % 10]);
    }
}

void append_below_thousand(QString &out, int n)
{
    const int hundreds = n / 100;
    const int rest = n % 100;
    if (hundreds != 0) {
        out += QLatin1String(kBelowTwenty[hundreds]);
        out += QLatin1String(" hundred");
        if (rest != 0)
            out += QLatin1String(" and ");
    }
    // A zero rest is skipped after hundreds, so 300 is "three hundred" and 305 "three hundred and
    // five".
    if (rest != 0 || hundreds == 0)
        append_below_hundred(out, rest);
}

int group_value(std::string_view digits)
{
    int value = 0;
    for (char d : digits)
        value = value * 10 + (d - '0');
    return value;
}

bool is_small_last_part(std::string_view digits)
{
    // Parts arrive either as a full group ("045") or with leading zeros stripped ("45"); both
    // forms must count as below one hundred, while "145" does not.
    return digits.size() <= 2 || (digits.size() == 3 && digits.front() == '0');
}

// Separator before a non-empty last part: "and" when it lies below one hundred.
void append_last_part_separator(QString &out, std::string_view last_part)
{
    out += is_small_last_part(last_part) ? QLatin1String(" and ") : QLatin1String(", ");
}

// digits: no leading zeros, not zero.
void append_positive(QString &out, std::string_view digits)
{
    // Up to 66 digits fit the table: 63 below the largest scale plus one group of three. From 67
    // on, the last 63 digits are split off and the rest counts vigintillions. The low half loses
    // its leading zeros before recursing, as this function requires, and is left out when it is
    // all zeros.
    if (digits.size() > kLargestScaleDigits + 3) {
        std::string_view high = digits.substr(0, digits.size() - kLargestScaleDigits);
        std::string_view low = digits.substr(digits.size() - kLargestScaleDigits);
        append_positive(out, high);
        out += u' ';
        out += QLatin1String(kScale[kLargestScale]);
        const size_t first = low.find_first_not_of('0');
        if (first != std::string_view::npos) {
            low.remove_prefix(first);
            append_last_part_separator(out, low);
            append_positive(out, low);
        }
        return;
    }

    // For "1234567" there are 3 groups and a lead of 1, giving "1", "234" and "567" with scales 2,
    // 1 and 0.
    const size_t groups = (digits.size() + 2) / 3;
    const size_t lead = digits.size() - 3 * (groups - 1);
    size_t start = 0;
    bool any = false;
    for (size_t g = 0; g < groups; ++g) {
        const size_t length = g == 0 ? lead : 3;
        const std::string_view part = digits.substr(start, length);
        start += length;
        const int value = group_value(part);
        // Empty groups get neither words nor separator: 1000005 is "one million and five".
        if (value == 0)
            continue;
        const size_t scale = groups - 1 - g;
        if (any) {
            if (scale == 0)
                append_last_part_separator(out, part);
            else
                out += QLatin1String(", ");
        }
        append_below_thousand(out, value);
        if (scale != 0) {
            out += u' ';
            out += QLatin1String(kScale[scale]);
        }
        any = true;
    }
}

} // namespace

QString number_to_words(std::string_view decimal)
{
    bool negative = false;
    if (!decimal.empty() && decimal.front() == '-') {
        negative = true;
        decimal.remove_prefix(1);
    }
    // Refuses empty text, a lone "-", "+5" and "1.5"; group_value relies on seeing digits only.
    if (decimal.empty() || decimal.find_first_not_of("0123456789") != std::string_view::npos)
        return {};
    const size_t first = decimal.find_first_not_of('0');
    // Returns before the sign is written, so "-0" is "zero" without "minus".
    if (first == std::string_view::npos)
        return QStringLiteral("zero");
    decimal.remove_prefix(first);

    QString out;
    out.reserve(static_cast<qsizetype>(decimal.size() * 12 + 8));
    if (negative)
        out += QLatin1String("minus ");
    append_positive(out, decimal);
    return out;
}
