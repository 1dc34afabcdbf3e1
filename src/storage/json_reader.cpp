/*
 * Turns file bytes into simdjson elements and carries those elements on into text, kind names or
 * the JSON library's values. Both public reads end in parse, which drops a byte order mark and
 * fills the reader's one parser, so elements must be used up before the same reader reads again.
 * The free functions take such elements; texts that are neither strings nor null go through
 * json_from_element.
 */
#include "storage/json_reader.h"

#include "model/utf8_text.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

QByteArrayView without_byte_order_mark(QByteArrayView bytes)
{
    return starts_with_byte_order_mark(bytes) ? bytes.sliced(qsizetype(kByteOrderMark.size()))
                                              : bytes;
}

} // namespace

JsonReader::JsonReader()
{
    // A parser grows with the documents it reads; the depth stays the data files' limit.
    if (parser_.allocate(std::size_t(1) << 16, std::size_t(kMaxJsonDepth)) != simdjson::SUCCESS)
        throw std::bad_alloc();
}

std::optional<JsonElement> JsonReader::read(QByteArrayView bytes)
{
    return parse(bytes, true);
}

std::optional<JsonElement> JsonReader::read_padded(QByteArrayView bytes)
{
    // simdjson may read past the end here. Dropping a byte order mark moves only the start of the
    // view, so the caller's padding still follows it.
    return parse(bytes, false);
}

std::optional<JsonElement> JsonReader::parse(QByteArrayView bytes, bool copy)
{
    const QByteArrayView text = without_byte_order_mark(bytes);
    // Only one byte order mark may open a file; newer simdjson releases would skip a second one
    // themselves, which the JSON library that writes the files refuses.
    if (text.isEmpty() || starts_with_byte_order_mark(text))
        return std::nullopt; // not JSON; and simdjson would copy from a null pointer
    JsonElement root;
    if (parser_.parse(text.data(), std::size_t(text.size()), copy).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    return root;
}

bool starts_with_byte_order_mark(QByteArrayView bytes)
{
    return bytes.startsWith(utf8_view(kByteOrderMark));
}

std::optional<JsonElement> last_member(simdjson::dom::object object, std::string_view key)
{
    std::optional<JsonElement> found;
    // No early exit: for {"a":1,"a":2} the walk must reach the second member to return 2.
    for (const simdjson::dom::key_value_pair member : object) {
        if (member.key == key)
            found = member.value;
    }
    return found;
}

QString json_element_text(JsonElement value)
{
    if (value.is_string())
        return utf8_text(utf8_view(as_string(value)));
    if (value.is_null())
        return {};
    return json_value_text(json_from_element(value));
}

void append_json_element_text(std::string &out, JsonElement value)
{
    // Strings, the common case, go straight from the parser's buffer to `out` without passing
    // through UTF-16.
    if (value.is_string())
        out += as_string(value);
    else if (!value.is_null())
        out += json_element_text(value).toStdString();
}

// Hands json_kind_text a sample value of the same kind, so the wording is the same as for the
// library's own values. The three number types share the sample 0 after the switch.
QString json_element_kind_text(JsonElement value)
{
    switch (value.type()) {
    case simdjson::dom::element_type::ARRAY:
        return json_kind_text(Json::array());
    case simdjson::dom::element_type::OBJECT:
        return json_kind_text(Json::object());
    case simdjson::dom::element_type::STRING:
        return json_kind_text(Json(""));
    case simdjson::dom::element_type::BOOL:
        return json_kind_text(Json(false));
    case simdjson::dom::element_type::NULL_VALUE:
        return json_kind_text(Json());
    case simdjson::dom::element_type::INT64:
    case simdjson::dom::element_type::UINT64:
    case simdjson::dom::element_type::DOUBLE:
        break;
    }
    return json_kind_text(Json(0));
}

// Recurses once per nesting level; for elements from JsonReader the parser's depth limit bounds
// that.
Json json_from_element(JsonElement value)
{
    switch (value.type()) {
    case simdjson::dom::element_type::ARRAY: {
        Json array = Json::array();
        for (const JsonElement element : as_array(value))
            array.push_back(json_from_element(element));
        return array;
    }
    case simdjson::dom::element_type::OBJECT: {
        Json object = Json::object();
        // Assigning through [] lets a repeated key overwrite the earlier value, in agreement with
        // last_member.
        for (const simdjson::dom::key_value_pair member : as_object(value))
            object[std::string(member.key)] = json_from_element(member.value);
        return object;
    }
    case simdjson::dom::element_type::STRING:
        // Copied out of the parser's buffer, so the result outlives the next read.
        return std::string(as_string(value));
    case simdjson::dom::element_type::INT64:
        return as_number<std::int64_t>(value);
    // Integers above the signed range, such as 9223372036854775808, stay unsigned; as a double
    // they could lose digits.
    case simdjson::dom::element_type::UINT64:
        return as_number<std::uint64_t>(value);
    case simdjson::dom::element_type::DOUBLE:
        return as_number<double>(value);
    case simdjson::dom::element_type::BOOL:
        return as_number<bool>(value);
    case simdjson::dom::element_type::NULL_VALUE:
        break;
    }
    return nullptr;
}
