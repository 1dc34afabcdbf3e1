#include "storage/json_scan.h"

#include <array>
#include <cstring>
#include <limits>

#include "storage/json_file.h"

// The parsing half of JsonScan: one pass over the bytes without recursion, so that no nesting
// depth can exhaust the stack.

namespace {

// Bytes that a string holds as they are in the files' own form: printable ASCII but the quote
// and the backslash.
constexpr std::array<bool, 256> plain_text_byte = [] {
    std::array<bool, 256> table {};
    for (int c = 0x20; c < 0x7F; ++c)
        table[static_cast<size_t>(c)] = c != '"' && c != '\\';
    return table;
}();

} // namespace

class JsonScanner {
public:
    JsonScanner(QByteArrayView bytes, bool keep_nodes)
        : data_(reinterpret_cast<const unsigned char *>(bytes.data()))
        , size_(static_cast<size_t>(bytes.size()))
        , keep_nodes_(keep_nodes)
    {
        scan_.bytes_ = bytes;
    }

    JsonScan::Kind root_kind() const { return root_kind_; }

    std::optional<JsonScan> run()
    {
        if (size_ >= std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        if (keep_nodes_)
            scan_.nodes_.reserve(size_ / 24 + 16);
        if (skip_space() != 0)
            scan_.canonical_ = false;
        if (!begin_value())
            return std::nullopt;
        while (!open_.empty()) {
            if (!continue_container())
                return std::nullopt;
        }
        if (skip_space() != 0)
            scan_.canonical_ = false;
        if (pos_ != size_)
            return std::nullopt;
        return std::move(scan_);
    }

private:
    struct Open {
        std::uint32_t node;
        std::uint32_t count;
        bool object;
        bool fresh; // nothing read inside it yet
        size_t first_key; // where its keys start in keys_
    };
    struct Span {
        size_t begin;
        size_t end;
    };

    size_t skip_space()
    {
        const size_t start = pos_;
        while (pos_ < size_) {
            const unsigned char c = data_[pos_];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
                break;
            ++pos_;
        }
        return pos_ - start;
    }

    // The blanks before an element or a closing bracket in the files' own form: a line break
    // and four spaces per level.
    void expect_indent(size_t start, size_t level)
    {
        static const QByteArray spaces(512, ' ');
        if (!scan_.canonical_)
            return;
        const QByteArrayView line_break = json_line_break();
        const auto break_size = static_cast<size_t>(line_break.size());
        const size_t width = 4 * level;
        if (pos_ - start != break_size + width || width > static_cast<size_t>(spaces.size())
            || std::memcmp(data_ + start, line_break.data(), break_size) != 0
            || std::memcmp(data_ + start + break_size, spaces.data(), width) != 0)
            scan_.canonical_ = false;
    }

    std::uint32_t add_node(JsonScan::Kind kind, size_t begin, size_t end, bool escaped = false)
    {
        if (!keep_nodes_) {
            if (open_.empty())
                root_kind_ = kind;
            return 0;
        }
        const auto index = static_cast<std::uint32_t>(scan_.nodes_.size());
        scan_.nodes_.push_back({ kind, escaped, static_cast<std::uint32_t>(begin),
            static_cast<std::uint32_t>(end), index + 1, 0 });
        return index;
    }

    bool begin_value()
    {
        if (pos_ >= size_)
            return false;
        const unsigned char c = data_[pos_];
        if (c == '{' || c == '[') {
            // As deep as the JSON library is allowed to read, so that the two always agree.
            if (open_.size() >= static_cast<size_t>(kMaxJsonDepth))
                return false;
            const bool object = c == '{';
            const std::uint32_t index
                = add_node(object ? JsonScan::Kind::object : JsonScan::Kind::array, pos_, pos_ + 1);
            open_.push_back({ index, 0, object, true, keys_.size() });
            ++pos_;
            return true;
        }
        if (c == '"')
            return scan_string(JsonScan::Kind::string);
        if (c == '-' || (c >= '0' && c <= '9'))
            return scan_number();
        return scan_literal("true", JsonScan::Kind::boolean)
            || scan_literal("false", JsonScan::Kind::boolean)
            || scan_literal("null", JsonScan::Kind::null);
    }

    bool scan_literal(std::string_view word, JsonScan::Kind kind)
    {
        if (size_ - pos_ < word.size() || std::memcmp(data_ + pos_, word.data(), word.size()) != 0)
            return false;
        add_node(kind, pos_, pos_ + word.size());
        pos_ += word.size();
        return true;
    }

    bool digits()
    {
        const size_t start = pos_;
        while (pos_ < size_ && data_[pos_] >= '0' && data_[pos_] <= '9')
            ++pos_;
        return pos_ > start;
    }

    bool scan_number()
    {
        const size_t start = pos_;
        const bool negative = data_[pos_] == '-';
        if (negative)
            ++pos_;
        if (pos_ < size_ && data_[pos_] == '0')
            ++pos_;
        else if (!digits())
            return false;
        const size_t integer_digits = pos_ - start - (negative ? 1 : 0);
        bool plain_integer = true;
        if (pos_ < size_ && data_[pos_] == '.') {
            ++pos_;
            if (!digits())
                return false;
            plain_integer = false;
        }
        if (pos_ < size_ && (data_[pos_] == 'e' || data_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < size_ && (data_[pos_] == '+' || data_[pos_] == '-'))
                ++pos_;
            if (!digits())
                return false;
            plain_integer = false;
        }
        // Written back, fractions and exponents take the writer's own spelling, "-0" becomes 0
        // and very long integers lose digits: only short plain integers keep their bytes.
        const bool negative_zero = negative && data_[start + 1] == '0';
        if (!plain_integer || negative_zero || integer_digits > 18) {
            scan_.canonical_ = false;
            // The JSON library refuses numbers too large for a double; so must this scan, or
            // the two would disagree about the file.
            if (!Json::accept(data_ + start, data_ + pos_))
                return false;
        }
        add_node(JsonScan::Kind::number, start, pos_);
        return true;
    }

    // Reads \uXXXX at pos_ (after the backslash and the u); the code unit or -1.
    int read_hex4()
    {
        if (size_ - pos_ < 4)
            return -1;
        bool uppercase = false;
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = JsonScan::hex_digit(data_[pos_ + static_cast<size_t>(i)], uppercase);
            if (digit < 0)
                return -1;
            unit = unit * 16 + digit;
        }
        if (uppercase)
            scan_.canonical_ = false;
        pos_ += 4;
        return unit;
    }

    bool scan_escape()
    {
        if (pos_ >= size_)
            return false;
        const unsigned char e = data_[pos_++];
        switch (e) {
        case '"':
        case '\\':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            return true;
        case '/':
            scan_.canonical_ = false; // the writer leaves "/" as it is
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        const int unit = read_hex4();
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (size_ - pos_ < 2 || data_[pos_] != '\\' || data_[pos_ + 1] != 'u')
                return false;
            pos_ += 2;
            const int low = read_hex4();
            return low >= 0xDC00 && low <= 0xDFFF;
        }
        // The writer escapes control characters (five of them by their short names) and
        // everything from DEL upwards; plain ASCII it writes as it is.
        const bool short_named
            = unit == 0x08 || unit == 0x09 || unit == 0x0A || unit == 0x0C || unit == 0x0D;
        if (short_named || (unit >= 0x20 && unit < 0x7F))
            scan_.canonical_ = false;
        return true;
    }

    bool continuation(size_t offset, unsigned char low = 0x80, unsigned char high = 0xBF) const
    {
        return pos_ + offset < size_ && data_[pos_ + offset] >= low && data_[pos_ + offset] <= high;
    }

    // One multi-byte UTF-8 sequence at pos_: no overlong forms, no surrogates, none past U+10FFFF.
    bool scan_utf8()
    {
        const unsigned char lead = data_[pos_];
        size_t length = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = continuation(1) ? 2 : 0;
        else if (lead == 0xE0)
            length = continuation(1, 0xA0) && continuation(2) ? 3 : 0;
        else if (lead == 0xED)
            length = continuation(1, 0x80, 0x9F) && continuation(2) ? 3 : 0;
        else if (lead >= 0xE1 && lead <= 0xEF)
            length = continuation(1) && continuation(2) ? 3 : 0;
        else if (lead == 0xF0)
            length = continuation(1, 0x90) && continuation(2) && continuation(3) ? 4 : 0;
        else if (lead >= 0xF1 && lead <= 0xF3)
            length = continuation(1) && continuation(2) && continuation(3) ? 4 : 0;
        else if (lead == 0xF4)
            length = continuation(1, 0x80, 0x8F) && continuation(2) && continuation(3) ? 4 : 0;
        pos_ += length;
        return length > 0;
    }

    // Moves over bytes that need no attention, eight at a time where it can: texts are most of
    // a history file.
    void skip_plain_text()
    {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t highs = 0x8080808080808080ULL;
        const auto has_zero = [](std::uint64_t w) { return (w - ones) & ~w & highs; };
        while (size_ - pos_ >= 8) {
            std::uint64_t w;
            std::memcpy(&w, data_ + pos_, 8);
            const std::uint64_t special = (w & highs) | ((w - ones * 0x20) & ~w & highs)
                | has_zero(w ^ (ones * '"')) | has_zero(w ^ (ones * '\\'))
                | has_zero(w ^ (ones * 0x7F));
            if (special)
                break;
            pos_ += 8;
        }
        while (pos_ < size_ && plain_text_byte[data_[pos_]])
            ++pos_;
    }

    // A string at pos_, recorded as a value of `kind` or, for nothing, as a member name.
    bool scan_string(std::optional<JsonScan::Kind> kind)
    {
        const size_t start = pos_++;
        bool escaped = false;
        for (;;) {
            skip_plain_text();
            if (pos_ >= size_)
                return false;
            const unsigned char c = data_[pos_];
            if (c == '"')
                break;
            if (c < 0x20)
                return false;
            if (c == '\\') {
                ++pos_;
                escaped = true;
                if (!scan_escape())
                    return false;
            } else if (c < 0x7F) {
                ++pos_;
            } else if (c == 0x7F) {
                scan_.canonical_ = false;
                ++pos_;
            } else {
                scan_.canonical_ = false;
                if (!scan_utf8())
                    return false;
            }
        }
        ++pos_;
        last_string_ = { start, pos_ };
        if (kind)
            add_node(*kind, start, pos_, escaped);
        return true;
    }

    void close(const Open &open)
    {
        ++pos_;
        if (keep_nodes_) {
            JsonScan::Node &node = scan_.nodes_[open.node];
            node.end = static_cast<std::uint32_t>(pos_);
            node.next = static_cast<std::uint32_t>(scan_.nodes_.size());
            node.count = open.count;
        }
        if (keys_.size() > open.first_key)
            keys_.resize(open.first_key);
        open_.pop_back();
    }

    bool continue_container()
    {
        Open &open = open_.back();
        const unsigned char closing = open.object ? '}' : ']';
        const size_t level = open_.size();
        const size_t space_start = pos_;
        const size_t space = skip_space();
        if (pos_ >= size_)
            return false;
        if (data_[pos_] == closing) {
            if (open.fresh) {
                if (space != 0)
                    scan_.canonical_ = false;
            } else {
                expect_indent(space_start, level - 1);
            }
            close(open);
            return true;
        }
        if (open.fresh) {
            open.fresh = false;
            expect_indent(space_start, level);
        } else {
            if (data_[pos_] != ',')
                return false;
            if (space != 0)
                scan_.canonical_ = false;
            ++pos_;
            const size_t indent_start = pos_;
            skip_space();
            expect_indent(indent_start, level);
        }
        ++open.count;
        if (open.object && !scan_member_key(open))
            return false;
        return begin_value();
    }

    bool scan_member_key(const Open &open)
    {
        if (pos_ >= size_ || data_[pos_] != '"')
            return false;
        if (!scan_string(JsonScan::Kind::string))
            return false;
        const Span key = last_string_;
        if (skip_space() != 0)
            scan_.canonical_ = false;
        if (pos_ >= size_ || data_[pos_] != ':')
            return false;
        ++pos_;
        if (skip_space() != 1 || data_[pos_ - 1] != ' ')
            scan_.canonical_ = false;
        // A reader keeps one value of a repeated key, so such an object cannot be kept as is.
        if (scan_.canonical_) {
            const size_t length = key.end - key.begin;
            for (size_t i = open.first_key; i < keys_.size(); ++i) {
                if (keys_[i].end - keys_[i].begin == length
                    && std::memcmp(data_ + keys_[i].begin, data_ + key.begin, length) == 0) {
                    scan_.canonical_ = false;
                    break;
                }
            }
            keys_.push_back(key);
        }
        return true;
    }

    const unsigned char *data_;
    size_t size_;
    bool keep_nodes_;
    size_t pos_ = 0;
    JsonScan scan_;
    JsonScan::Kind root_kind_ = JsonScan::Kind::null;
    Span last_string_ { 0, 0 };
    std::vector<Open> open_;
    std::vector<Span> keys_; // names in the open objects, while the bytes are in the files' form
};

std::optional<JsonScan> JsonScan::parse(QByteArrayView bytes)
{
    return JsonScanner(bytes, true).run();
}

JsonScan::Check JsonScan::check(QByteArrayView bytes)
{
    JsonScanner scanner(bytes, false);
    const std::optional<JsonScan> scan = scanner.run();
    return { scan.has_value(), scan && scan->canonical_, scanner.root_kind() };
}
