// Number reading and every text form of money, on arbitrary typed text: nothing may crash, and
// what the money text writes must read back as the value it shows.

#include <QString>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "model/amount_words.h"
#include "model/currency.h"
#include "model/money_text.h"
#include "model/number_reading.h"
#include "model/number_words.h"

namespace {

bool is_digit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// -?d{1,3}(,ddd)*.dd
bool is_money_text(const QString &text)
{
    qsizetype pos = text.startsWith(u'-') ? 1 : 0;
    const qsizetype point = text.indexOf(u'.');
    if (point < 0 || text.size() - point != 3 || !is_digit(text[point + 1])
        || !is_digit(text[point + 2]))
        return false;
    const qsizetype whole = point - pos;
    if (whole < 1)
        return false;
    const qsizetype lead = (whole - 1) % 4 + 1; // digits before the first comma
    if (lead > 3)
        return false;
    for (qsizetype i = 0; i < whole; ++i) {
        const QChar c = text[pos + i];
        const bool comma_place = i >= lead && (i - lead) % 4 == 0;
        if (comma_place ? c != u',' : !is_digit(c))
            return false;
    }
    return true;
}

// The value the money text shows: the double rounded to two places, as a decimal reader reads it.
double two_place_value(double value)
{
    char buffer[400];
    const auto written
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    double back = 0.0;
    std::from_chars(buffer, written.ptr, back);
    return back;
}

void check_amount(double value)
{
    const QString money = format_currency(value);
    const CurrencyParts parts = split_currency_parts(value);
    const QString words = amount_to_words(value, currency_info_for(kDefaultCurrencyName));
    if (!std::isfinite(value)) {
        FUZZ_CHECK(money
            == (std::isnan(value) ? QStringLiteral("nan")
                    : value < 0   ? QStringLiteral("-inf")
                                  : QStringLiteral("inf")));
        FUZZ_CHECK(words.isEmpty());
        return;
    }
    FUZZ_CHECK(is_money_text(money));
    const double shown = two_place_value(value);
    const double read_back = parse_float(money);
    FUZZ_CHECK(read_back == shown);
    FUZZ_CHECK(std::signbit(read_back) == std::signbit(shown));

    // The split form is the money text cut at the point, the sign dropped above -1.
    FUZZ_CHECK(parts.cents.size() == 2);
    const QString joined = parts.whole + u'.' + parts.cents;
    if (money.startsWith(u'-') && !parts.whole.startsWith(u'-'))
        FUZZ_CHECK(money.mid(1) == joined && parts.whole == QLatin1String("0"));
    else
        FUZZ_CHECK(money == joined);

    FUZZ_CHECK(words.endsWith(QLatin1String(" Naira Only"))
        || words.endsWith(QLatin1String(" Kobo Only")));
    FUZZ_CHECK(words.count(u',') == (parts.cents != QLatin1String("00") ? 1 : 0));
    FUZZ_CHECK(!words.contains(QLatin1String(" and ")) && !words.contains(QLatin1String("  ")));
    FUZZ_CHECK(words.contains(QLatin1String(" Kobo Only")) == (parts.cents != QLatin1String("00")));
    FUZZ_CHECK(words.startsWith(QLatin1String("Minus ")) == parts.whole.startsWith(u'-'));
}

void check_whole_number(const QString &text)
{
    const auto whole = parse_whole_number(text);
    if (!whole)
        return;
    FUZZ_CHECK(!whole->digits.isEmpty());
    FUZZ_CHECK(whole->digits == QLatin1String("0") || whole->digits.front() != u'0');
    FUZZ_CHECK(!(whole->negative && whole->digits == QLatin1String("0")));
    for (QChar c : whole->digits)
        FUZZ_CHECK(is_digit(c));
    const QByteArray decimal
        = ((whole->negative ? QStringLiteral("-") : QString()) + whole->digits).toLatin1();
    const QString words = number_to_words(
        std::string_view(decimal.constData(), static_cast<size_t>(decimal.size())));
    FUZZ_CHECK(!words.isEmpty());
    FUZZ_CHECK(words.startsWith(QLatin1String("minus ")) == whole->negative);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzz_text(data, size);
    const double value = parse_float(text);
    FUZZ_CHECK(format_currency(text) == format_currency(value));
    check_amount(value);
    check_whole_number(text);

    // The converter itself takes any bytes: words exactly for an optional "-" and digits.
    const std::string_view raw(reinterpret_cast<const char *>(data), size);
    const QString words = number_to_words(raw);
    const std::string_view body = !raw.empty() && raw.front() == '-' ? raw.substr(1) : raw;
    const bool number
        = !body.empty() && body.find_first_not_of("0123456789") == std::string_view::npos;
    FUZZ_CHECK(words.isEmpty() != number);

    // The same input taken as a raw double, so that every bit pattern is tried too.
    if (size >= sizeof(double)) {
        double bits = 0.0;
        std::memcpy(&bits, data, sizeof bits);
        check_amount(bits);
    }
    return 0;
}
