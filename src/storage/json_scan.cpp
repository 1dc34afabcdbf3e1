/*
 * Answers questions about a finished scan: finding elements and members by walking the flat node
 * list, and turning nodes into text. Strings are unescaped only on request, straight from the
 * scanned bytes, while numbers, booleans and containers are spelled by the JSON library. The
 * unescaping does no checks of its own and relies on the scan having refused malformed escapes.
 */
#include "storage/json_scan.h"

#include "storage/json_file.h"

namespace {

// Encodes one code point in one to four bytes, six bits in each continuation byte: U+20AC becomes
// E2 82 AC.
void append_utf8(QByteArray &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

// `uppercase` is set but never cleared, so one flag can gather the answer over several digits.
int JsonScan::hex_digit(unsigned char c, bool &uppercase)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') {
        uppercase = true;
        return c - 'A' + 10;
    }
    return -1;
}

// The first element sits right after the array's node, and `next` jumps over whatever an element
// contains: in [1,[2,3],4] the result is 1, 2, 5. `array` must be the scan's own node, not a copy,
// because index_of subtracts addresses.
std::vector<std::uint32_t> JsonScan::elements(const Node &array) const
{
    std::vector<std::uint32_t> indices;
    indices.reserve(array.count);
    std::uint32_t index = index_of(array) + 1;
    for (std::uint32_t i = 0; i < array.count; ++i) {
        indices.push_back(index);
        index = nodes_[index].next;
    }
    return indices;
}

// The view points into the document or into `scratch`, so it holds only until `scratch` changes.
// The slice drops the two quotes.
QByteArrayView JsonScan::name_bytes(const Node &name, QByteArray &scratch) const
{
    if (!name.escaped)
        return text(name).sliced(1, name.end - name.begin - 2);
    scratch.clear();
    append_string_utf8(scratch, name);
    return scratch;
}

const JsonScan::Node *JsonScan::member(const Node &object, std::string_view key) const
{
    const QByteArrayView wanted(key.data(), static_cast<qsizetype>(key.size()));
    const Node *found = nullptr;
    QByteArray scratch;
    for_each_member(object, [&](const Node &name, const Node &value) {
        if (name_bytes(name, scratch) == wanted)
            found = &value;
    });
    return found;
}

void JsonScan::append_string_utf8(QByteArray &out, const Node &node) const
{
    const QByteArrayView inner = text(node).sliced(1, node.end - node.begin - 2);
    if (!node.escaped) {
        out += inner;
        return;
    }
    bool unused = false;
    const auto hex4 = [&](qsizetype at) {
        int unit = 0;
        for (qsizetype i = 0; i < 4; ++i)
            unit = unit * 16 + hex_digit(static_cast<unsigned char>(inner[at + i]), unused);
        return unit;
    };
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // An accepted string never ends in a lone backslash, so there is a byte to step to.
        const char e = inner[++i];
        switch (e) {
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            // `i` is on the u; adding 4 afterwards leaves it on the last digit, and the loop steps
            // past that.
            auto cp = static_cast<char32_t>(hex4(i + 1));
            i += 4;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                const auto low = static_cast<char32_t>(hex4(i + 3));
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
            append_utf8(out, cp);
            break;
        }
        default:
            out += e;
            break; // '"', '\\' and '/'
        }
    }
}

QString JsonScan::string_value(const Node &node) const
{
    if (!node.escaped)
        return QString::fromUtf8(text(node).sliced(1, node.end - node.begin - 2));
    QByteArray utf8;
    append_string_utf8(utf8, node);
    return QString::fromUtf8(utf8);
}

void JsonScan::append_text_utf8(QByteArray &out, const Node &node) const
{
    if (node.kind == Kind::string)
        append_string_utf8(out, node);
    else if (node.kind != Kind::null)
        out += value_text(node).toUtf8();
}

QString JsonScan::value_text(const Node &node) const
{
    switch (node.kind) {
    case Kind::string:
        return string_value(node);
    case Kind::null:
        return {};
    case Kind::boolean:
    case Kind::number:
    case Kind::array:
    case Kind::object:
        break;
    }
    // Rare (hand-edited files only): let the JSON library spell it, as it would anywhere else.
    const QByteArrayView span = text(node);
    try {
        return json_value_text(Json::parse(span.begin(), span.end()));
    } catch (const Json::exception &) {
        // If the library throws, the value's own bytes serve as its text.
        return QString::fromUtf8(span);
    }
}

QString JsonScan::kind_text(Kind kind)
{
    // Indexed by Kind's numeric value, so the order here must follow that enum. One integer type
    // stands for all numbers.
    static constexpr Json::value_t types[]
        = { Json::value_t::null, Json::value_t::boolean, Json::value_t::number_integer,
              Json::value_t::string, Json::value_t::array, Json::value_t::object };
    return json_kind_text(Json(types[static_cast<int>(kind)]));
}
