/*
 * Reads typed numbers into doubles, and whole numbers into a sign plus digit text. Both public
 * readers trim, peel off one sign and use the same digit-run scanner, which drops "_" separators
 * and leaves its position at the first character it cannot take. Callers must therefore check that
 * the whole text was consumed. The double path tries the special words first, then rebuilds a
 * clean ASCII number for std::from_chars, so its grammar is decided here and not by the converter.
 */
#include "model/number_reading.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace {

bool is_ascii_digit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads a run of digits where a single "_" may stand between two digits, appending the digits
// (without the separators) to out. Returns false on a misplaced "_"; an empty run is not a failure,
// the caller decides whether digits were required.
bool read_digit_run(QStringView text, qsizetype &pos, std::string &out)
{
    const qsizetype start = pos;
    while (pos < text.size()) {
        const QChar c = text[pos];
        if (is_ascii_digit(c)) {
            out.push_back(static_cast<char>(c.unicode()));
            ++pos;
        } else if (c == u'_') {
            // Both neighbours must be digits within this run, so "1_000" passes while "_1", "1_",
            // "1__0" and "1._5" fail.
            const bool digit_before = pos > start && is_ascii_digit(text[pos - 1]);
            const bool digit_after = pos + 1 < text.size() && is_ascii_digit(text[pos + 1]);
            if (!digit_before || !digit_after)
                return false;
            ++pos;
        } else {
            break;
        }
    }
    return true;
}

std::optional<double> read_special_value(QStringView body, bool negative)
{
    if (body.compare(u"inf", Qt::CaseInsensitive) == 0
        || body.compare(u"infinity", Qt::CaseInsensitive) == 0)
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    // The sign is ignored for not-a-number, unlike for infinity.
    if (body.compare(u"nan", Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return std::nullopt;
}

// The decimal exponent of the leading non-zero digit, saturated; tells an overflow from an
// underflow when the conversion reports a value out of range.
long long leading_digit_exponent(
    const std::string &int_digits, const std::string &frac_digits, long long exponent)
{
    // Needs at least one non-zero digit in either part; the caller settles zero beforehand. For
    // 12345e-2 the position is 4 and the result 2, matching 123.45. For 0.005 the first non-zero
    // fraction digit is at index 2, so the result is -3.
    long long position = 0;
    const auto first = int_digits.find_first_not_of('0');
    if (first != std::string::npos) {
        position = static_cast<long long>(int_digits.size() - first) - 1;
    } else {
        const auto frac_first = frac_digits.find_first_not_of('0');
        position = -static_cast<long long>(frac_first) - 1;
    }
    return exponent + position;
}

std::optional<double> read_decimal(QStringView body, bool negative)
{
    std::string int_digits;
    std::string frac_digits;
    qsizetype pos = 0;
    if (!read_digit_run(body, pos, int_digits))
        return std::nullopt;
    if (pos < body.size() && body[pos] == u'.') {
        ++pos;
        if (!read_digit_run(body, pos, frac_digits))
            return std::nullopt;
    }
    if (int_digits.empty() && frac_digits.empty())
        return std::nullopt;

    long long exponent = 0;
    std::string exponent_digits;
    bool exponent_negative = false;
    if (pos < body.size() && (body[pos] == u'e' || body[pos] == u'E')) {
        ++pos;
        if (pos < body.size() && (body[pos] == u'+' || body[pos] == u'-')) {
            exponent_negative = body[pos] == u'-';
            ++pos;
        }
        // An "e" must be followed by digits, so "5e" and "5e+" are refused instead of being read
        // as 5.
        if (!read_digit_run(body, pos, exponent_digits) || exponent_digits.empty())
            return std::nullopt;
        constexpr long long cap = 1'000'000'000'000LL; // far beyond any double's range
        for (char d : exponent_digits) {
            exponent = exponent * 10 + (d - '0');
            // Stopping at the cap keeps the multiplication from overflowing, however many exponent
            // digits were typed.
            if (exponent > cap) {
                exponent = cap;
                break;
            }
        }
        if (exponent_negative)
            exponent = -exponent;
    }
    // Leftover characters refuse the whole text: "12abc" does not count as 12.
    if (pos != body.size())
        return std::nullopt;

    // Zero is settled here whatever its exponent, because leading_digit_exponent needs a non-zero
    // digit. A minus sign is kept as -0.0.
    const bool all_zero = int_digits.find_first_not_of('0') == std::string::npos
        && frac_digits.find_first_not_of('0') == std::string::npos;
    if (all_zero)
        return negative ? -0.0 : 0.0;

    // Far outside the range of a double either way: no need to hand the digits to the converter.
    const long long magnitude = leading_digit_exponent(int_digits, frac_digits, exponent);
    if (magnitude > 400)
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    if (magnitude < -400)
        return negative ? -0.0 : 0.0;

    // The sign is left out and applied at the end. An empty whole part becomes "0", so ".5" is
    // converted as "0.5"; "5." loses its point because there are no fraction digits.
    std::string clean = int_digits.empty() ? std::string("0") : int_digits;
    if (!frac_digits.empty())
        clean += '.' + frac_digits;
    if (!exponent_digits.empty())
        clean += 'e' + std::to_string(exponent);

    double value = 0.0;
    const auto [end, ec] = std::from_chars(
        clean.data(), clean.data() + clean.size(), value, std::chars_format::general);
    // The converter reports overflow and underflow with the same error and leaves value untouched,
    // so the magnitude decides: 1e350 becomes infinity and 1e-350 becomes zero.
    if (ec == std::errc::result_out_of_range) {
        const bool overflow = magnitude > 0;
        value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || end != clean.data() + clean.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace

double parse_float(const QString &text)
{
    QString cleaned = text;
    cleaned.remove(u',');
    const QStringView trimmed = QStringView(cleaned).trimmed();
    if (trimmed.isEmpty())
        return 0.0;

    bool negative = false;
    QStringView body = trimmed;
    // One sign is taken here; a second one, as in "+-5", stays in the body and makes read_decimal
    // refuse it, giving 0.0.
    if (body.front() == u'+' || body.front() == u'-') {
        negative = body.front() == u'-';
        body = body.mid(1);
    }
    if (body.isEmpty())
        return 0.0;

    if (const auto special = read_special_value(body, negative))
        return *special;
    return read_decimal(body, negative).value_or(0.0);
}

std::optional<WholeNumberText> parse_whole_number(const QString &text)
{
    QStringView body = QStringView(text).trimmed();
    bool negative = false;
    if (!body.isEmpty() && (body.front() == u'+' || body.front() == u'-')) {
        negative = body.front() == u'-';
        body = body.mid(1);
    }
    std::string digits;
    qsizetype pos = 0;
    if (!read_digit_run(body, pos, digits) || digits.empty() || pos != body.size())
        return std::nullopt;

    // "-007" gives a negative "7", while "-0" gives plain "0". next_counter depends on zero never
    // being negative, since its borrow needs a non-zero digit.
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return WholeNumberText { false, QStringLiteral("0") };
    return WholeNumberText { negative, QString::fromLatin1(digits.substr(first)) };
}
