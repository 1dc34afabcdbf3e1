#include "storage/json_files_form.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Walks the expected bytes against the actual ones, stopping at the first difference.
class FormCheck {
public:
    explicit FormCheck(QByteArrayView text)
        : at_(text.data())
        , end_(text.data() + text.size())
        , line_break_(json_line_break())
    {
    }

    bool at_end() const { return at_ == end_; }

    bool take(std::string_view expected)
    {
        const std::size_t n = expected.size();
        if (std::size_t(end_ - at_) < n)
            return false;
        if (n <= 8) {
            // Punctuation, indents and short values: not worth a call.
            for (std::size_t i = 0; i < n; ++i) {
                if (at_[i] != expected[i])
                    return false;
            }
        } else if (std::memcmp(at_, expected.data(), n) != 0) {
            return false;
        }
        at_ += n;
        return true;
    }

    bool take(char expected)
    {
        if (at_ == end_ || *at_ != expected)
            return false;
        ++at_;
        return true;
    }

    // A line break and four spaces per level.
    bool take_indent(int level)
    {
        if (!take(std::string_view(line_break_.data(), std::size_t(line_break_.size()))))
            return false;
        static const std::string spaces(4 * std::size_t(kMaxJsonDepth), ' ');
        return take(std::string_view(spaces).substr(0, 4 * std::size_t(level)));
    }

    bool value(JsonElement element, int level)
    {
        switch (element.type()) {
        case simdjson::dom::element_type::ARRAY:
            return array(as_array(element), level);
        case simdjson::dom::element_type::OBJECT:
            return object(as_object(element), level);
        case simdjson::dom::element_type::STRING:
            return string(as_string(element));
        case simdjson::dom::element_type::INT64:
            return integer(as_number<std::int64_t>(element));
        case simdjson::dom::element_type::UINT64:
            return integer(as_number<std::uint64_t>(element));
        case simdjson::dom::element_type::BOOL:
            return take(as_number<bool>(element) ? "true" : "false");
        case simdjson::dom::element_type::NULL_VALUE:
            return take("null");
        case simdjson::dom::element_type::DOUBLE:
            break;
        }
        // Written back, fractions and exponents take the writer's own spelling.
        return false;
    }

private:
    template <typename Integer> bool integer(Integer number)
    {
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, number);
        return take(std::string_view(digits, std::size_t(written.ptr - digits)));
    }

    // The writer escapes the quote, the backslash, control characters (five by their short
    // names) and everything from DEL upwards, as \u with lower-case digits.
    bool string(std::string_view text)
    {
        if (!take('"'))
            return false;
        // Most texts are plain ASCII and stand in the file as they are.
        if (plain_in_file(text))
            return take('"');
        const auto *p = reinterpret_cast<const unsigned char *>(text.data());
        const auto *end = p + text.size();
        while (p < end) {
            const unsigned char c = *p;
            if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
                // A run of plain bytes compares in one go.
                const auto *run = p;
                while (run < end && *run >= 0x20 && *run < 0x7F && *run != '"' && *run != '\\')
                    ++run;
                if (!take(
                        std::string_view(reinterpret_cast<const char *>(p), std::size_t(run - p))))
                    return false;
                p = run;
                continue;
            }
            char32_t code = c;
            int length = 1;
            if (c >= 0xF0)
                code = c & 0x07, length = 4;
            else if (c >= 0xE0)
                code = c & 0x0F, length = 3;
            else if (c >= 0xC0)
                code = c & 0x1F, length = 2;
            for (int i = 1; i < length; ++i)
                code = (code << 6) | (p[i] & 0x3F); // simdjson has checked the UTF-8
            p += length;
            if (!escaped(code))
                return false;
        }
        return take('"');
    }

    // Takes `text` when the file holds it as it is and the writer would leave it so: printable
    // ASCII but the quote and the backslash. Eight bytes at a time; each test sets the high bit
    // of the bytes it finds.
    bool plain_in_file(std::string_view text)
    {
        constexpr std::uint64_t ones = 0x0101010101010101u;
        constexpr std::uint64_t highs = 0x8080808080808080u;
        const auto zero_bytes = [](std::uint64_t w) { return (w - ones) & ~w & highs; };
        const std::size_t n = text.size();
        if (std::size_t(end_ - at_) < n)
            return false;
        std::size_t i = 0;
#if defined(__SSE2__)
        // Sixteen at a time: equal to the file, and no byte below 0x20 (nor, compared as signed,
        // from 0x80 on), above 0x7E, a quote or a backslash.
        for (; i + 16 <= n; i += 16) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text.data() + i));
            const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at_ + i));
            const __m128i bad = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(w, _mm_set1_epi8(0x20)),
                                                 _mm_cmpgt_epi8(w, _mm_set1_epi8(0x7E))),
                _mm_or_si128(
                    _mm_cmpeq_epi8(w, _mm_set1_epi8('"')), _mm_cmpeq_epi8(w, _mm_set1_epi8('\\'))));
            if (_mm_movemask_epi8(bad) != 0 || _mm_movemask_epi8(_mm_cmpeq_epi8(w, f)) != 0xFFFF)
                return false;
        }
#endif
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w, f;
            std::memcpy(&w, text.data() + i, 8);
            std::memcpy(&f, at_ + i, 8);
            const std::uint64_t special = (w & highs) | ((w - ones * 0x20) & ~w & highs)
                | zero_bytes(w ^ (ones * '"')) | zero_bytes(w ^ (ones * '\\'))
                | zero_bytes(w ^ (ones * 0x7F));
            if (special || w != f)
                return false;
        }
        for (; i < n; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\' || at_[i] != text[i])
                return false;
        }
        at_ += n;
        return true;
    }

    bool escaped(char32_t code)
    {
        switch (code) {
        case '"':
            return take("\\\"");
        case '\\':
            return take("\\\\");
        case '\b':
            return take("\\b");
        case '\f':
            return take("\\f");
        case '\n':
            return take("\\n");
        case '\r':
            return take("\\r");
        case '\t':
            return take("\\t");
        default:
            break;
        }
        if (code >= 0x10000) {
            const char32_t offset = code - 0x10000;
            return unicode_escape(0xD800 + (offset >> 10))
                && unicode_escape(0xDC00 + (offset & 0x3FF));
        }
        return unicode_escape(code);
    }

    bool unicode_escape(char32_t unit)
    {
        static constexpr char hex[] = "0123456789abcdef";
        const char text[6] = { '\\', 'u', hex[(unit >> 12) & 0xF], hex[(unit >> 8) & 0xF],
            hex[(unit >> 4) & 0xF], hex[unit & 0xF] };
        return take(std::string_view(text, 6));
    }

    bool array(simdjson::dom::array elements, int level)
    {
        if (elements.begin() == elements.end())
            return take("[]");
        if (!take('['))
            return false;
        bool first = true;
        for (const JsonElement element : elements) {
            if ((!first && !take(',')) || !take_indent(level + 1) || !value(element, level + 1))
                return false;
            first = false;
        }
        return take_indent(level) && take(']');
    }

    bool object(simdjson::dom::object members, int level)
    {
        if (members.begin() == members.end())
            return take("{}");
        if (!take('{'))
            return false;
        bool first = true;
        for (const simdjson::dom::key_value_pair member : members) {
            if ((!first && !take(',')) || !take_indent(level + 1) || !string(member.key)
                || !take(": ") || !value(member.value, level + 1))
                return false;
            first = false;
        }
        return unique_keys(members) && take_indent(level) && take('}');
    }

    // A reader keeps one value of a repeated key, so such an object is written back shorter.
    bool unique_keys(simdjson::dom::object members)
    {
        keys_.clear();
        for (const simdjson::dom::key_value_pair member : members)
            keys_.push_back(member.key);
        if (keys_.size() <= 24) {
            for (std::size_t i = 1; i < keys_.size(); ++i) {
                for (std::size_t j = 0; j < i; ++j) {
                    if (keys_[i] == keys_[j])
                        return false;
                }
            }
            return true;
        }
        std::sort(keys_.begin(), keys_.end());
        return std::adjacent_find(keys_.begin(), keys_.end()) == keys_.end();
    }

    const char *at_;
    const char *end_;
    QByteArrayView line_break_;
    std::vector<std::string_view> keys_;
};

// Where the first closing brace from `from` on stands that follows `indent` (a line break and
// four spaces), or -1. Braces are rare in a history, so a byte search for them beats a search
// for the whole sequence, which stops at every line break.
qsizetype find_closing(QByteArrayView bytes, QByteArrayView indent, qsizetype from)
{
    const char *data = bytes.data();
    for (qsizetype at = from; at < bytes.size(); ++at) {
        const void *found = std::memchr(data + at, '}', std::size_t(bytes.size() - at));
        if (!found)
            return -1;
        at = static_cast<const char *>(found) - data;
        if (at - from >= indent.size() && bytes.sliced(at - indent.size(), indent.size()) == indent)
            return at - indent.size();
    }
    return -1;
}

struct Span {
    qsizetype begin;
    qsizetype end;
};

// The records' places in a list laid out as the writer lays it out, or nothing. Each record is
// an object whose closing brace is the first one after it to follow a line break and exactly
// four spaces; a raw line break is never inside a JSON text, so this cannot cut a text apart,
// and a wrong cut leaves pieces that do not parse or do not check.
std::optional<std::vector<Span>> record_spans(QByteArrayView bytes)
{
    const QByteArray line_break = json_line_break().toByteArray();
    const QByteArray opening = '[' + line_break + "    ";
    const QByteArray indent = line_break + "    ";
    const QByteArray separator = ',' + line_break + "    ";
    const QByteArray ending = line_break + ']';
    if (!bytes.startsWith(opening))
        return std::nullopt;
    std::vector<Span> spans;
    spans.reserve(std::size_t(bytes.size() / 512 + 1));
    qsizetype at = opening.size();
    for (;;) {
        if (at >= bytes.size() || bytes[at] != '{')
            return std::nullopt;
        const qsizetype close = find_closing(bytes, indent, at);
        if (close < 0)
            return std::nullopt;
        const qsizetype end = close + indent.size() + 1;
        spans.push_back({ at, end });
        const QByteArrayView rest = bytes.sliced(end);
        if (rest == ending)
            return spans;
        if (!rest.startsWith(separator))
            return std::nullopt;
        at = end + separator.size();
    }
}

// Records are parsed this many bytes at a time, as one list: few parser calls, little memory.
constexpr qsizetype kBatchBytes = qsizetype(1) << 16;

} // namespace

bool in_files_form(QByteArrayView text, JsonElement value, int level)
{
    FormCheck check(text);
    return check.value(value, level) && check.at_end();
}

bool for_each_listed_record(QByteArrayView bytes, JsonReader &reader, bool backwards,
    const std::function<bool(std::size_t index, JsonElement record, QByteArrayView text)> &visit)
{
    const std::optional<std::vector<Span>> spans = record_spans(bytes);
    if (!spans)
        return false;
    // Batches of whole records, first to last.
    std::vector<std::pair<std::size_t, std::size_t>> batches;
    for (std::size_t first = 0; first < spans->size();) {
        std::size_t last = first + 1;
        while (last < spans->size() && (*spans)[last].end - (*spans)[first].begin <= kBatchBytes)
            ++last;
        batches.emplace_back(first, last);
        first = last;
    }
    if (backwards)
        std::reverse(batches.begin(), batches.end());

    std::string batch;
    std::vector<JsonElement> records;
    for (const auto &[first, last] : batches) {
        const qsizetype begin = (*spans)[first].begin;
        const qsizetype end = (*spans)[last - 1].end;
        batch.assign(1, '[');
        batch.append(bytes.data() + begin, std::size_t(end - begin));
        batch.push_back(']');
        const std::size_t length = batch.size();
        batch.resize(length + simdjson::SIMDJSON_PADDING);
        const std::optional<JsonElement> list
            = reader.read_padded(QByteArrayView(batch.data(), qsizetype(length)));
        if (!list || !list->is_array())
            return false;
        records.clear();
        for (const JsonElement record : as_array(*list)) {
            if (!record.is_object())
                return false;
            records.push_back(record);
        }
        if (records.size() != last - first)
            return false;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::size_t k = backwards ? records.size() - 1 - i : i;
            const Span span = (*spans)[first + k];
            if (!visit(first + k, records[k], bytes.sliced(span.begin, span.end - span.begin)))
                return false;
        }
    }
    return true;
}
