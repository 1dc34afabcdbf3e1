#include "model/money_text.h"

#include "model/number_reading.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// Room for the largest double written in full with two decimals (309 digits, sign and point).
using FixedBuffer = std::array<char, 330>;

// The value with exactly two decimals, no grouping; std::to_chars rounds from the exact binary
// value with ties to even. Only for finite values.
std::string_view fixed_two_places(double value, FixedBuffer &buffer)
{
    const auto result = std::to_chars(
        buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 2);
    return { buffer.data(), static_cast<size_t>(result.ptr - buffer.data()) };
}

// Appends the digits grouped in threes from the right with ",".
void append_grouped(QString &out, std::string_view digits)
{
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += QLatin1Char(digits[i]);
    }
}

QString non_finite_text(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
}

} // namespace

QString format_currency(double value)
{
    if (!std::isfinite(value))
        return non_finite_text(value);
    FixedBuffer buffer;
    std::string_view fixed = fixed_two_places(value, buffer);
    QString out;
    out.reserve(static_cast<qsizetype>(fixed.size() + fixed.size() / 3 + 1));
    if (fixed.front() == '-') {
        out += u'-';
        fixed.remove_prefix(1);
    }
    const size_t point = fixed.find('.');
    append_grouped(out, fixed.substr(0, point));
    out += QLatin1String(fixed.data() + point, static_cast<qsizetype>(fixed.size() - point));
    return out;
}

QString format_currency(const QString &text)
{
    return format_currency(parse_float(text));
}

CurrencyParts split_currency_parts(double value)
{
    if (std::isnan(value))
        value = 0.0;
    if (std::isinf(value))
        return { non_finite_text(value), QStringLiteral("00") };

    FixedBuffer buffer;
    std::string_view fixed = fixed_two_places(value, buffer);
    const size_t point = fixed.find('.');
    std::string_view whole = fixed.substr(0, point);
    CurrencyParts parts;
    parts.cents = QString::fromLatin1(
        fixed.data() + point + 1, static_cast<qsizetype>(fixed.size() - point - 1));
    const bool negative = whole.front() == '-';
    if (negative)
        whole.remove_prefix(1);
    // A whole part of minus zero is plain zero: an amount above -1 loses its sign here.
    if (negative && whole != "0")
        parts.whole += u'-';
    append_grouped(parts.whole, whole);
    return parts;
}
