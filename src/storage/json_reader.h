#pragma once

// Reading the data files with simdjson: years of receipt history are read on every viewing and
// checked on every append, and building the JSON library's value for them costs several times
// the whole time budget. The JSON library still writes every file (json_file_bytes).
//
//   JsonReader reader;
//   if (const auto root = reader.read(bytes))   // nothing when the bytes are not JSON
//       for (auto member : root->get_object()) ...
//
// It takes what the JSON library takes, with the same nesting limit (kMaxJsonDepth) and a byte
// order mark at the start skipped, except integers beyond 64 bits, which it refuses; callers then
// read with the library. Its values read the same as the library's.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include <simdjson.h>

#include "storage/json_file.h"

using JsonElement = simdjson::dom::element;

class JsonReader {
public:
    JsonReader();

    // The top value, valid until the next read with this reader.
    std::optional<JsonElement> read(QByteArrayView bytes);
    // The same for bytes followed by at least simdjson::SIMDJSON_PADDING readable bytes, which
    // saves copying them.
    std::optional<JsonElement> read_padded(QByteArrayView bytes);

private:
    // `copy`: into the parser's own padded buffer.
    std::optional<JsonElement> parse(QByteArrayView bytes, bool copy);

    simdjson::dom::parser parser_;
};

// Bytes that start with a UTF-8 byte order mark, which readers skip.
bool starts_with_byte_order_mark(QByteArrayView bytes);

// The value of the last member named `key` (as the JSON library keeps the last of repeated
// keys), or nothing.
std::optional<JsonElement> last_member(simdjson::dom::object object, std::string_view key);

// As json_value_text: text as it is, null as empty text, anything else as compact JSON.
QString json_element_text(JsonElement value);
// The same text appended in UTF-8, for building long texts without a string per value.
void append_json_element_text(std::string &out, JsonElement value);

// As json_kind_text: "an object", "a number", "null", ...
QString json_element_kind_text(JsonElement value);

// The JSON library's value for it, for the rare values that are neither text nor null.
Json json_from_element(JsonElement value);

// The value as what its type() says it is (anything else gives an empty one).
inline simdjson::dom::array as_array(JsonElement value)
{
    simdjson::dom::array array;
    if (value.get_array().get(array) != simdjson::SUCCESS)
        return {};
    return array;
}
inline simdjson::dom::object as_object(JsonElement value)
{
    simdjson::dom::object object;
    if (value.get_object().get(object) != simdjson::SUCCESS)
        return {};
    return object;
}
inline std::string_view as_string(JsonElement value)
{
    std::string_view text;
    if (value.get_string().get(text) != simdjson::SUCCESS)
        return {};
    return text;
}
template <typename T> T as_number(JsonElement value)
{
    T number {};
    if (value.get<T>().get(number) != simdjson::SUCCESS)
        return {};
    return number;
}

// A string's UTF-8 bytes as a view.
inline QByteArrayView utf8_view(std::string_view text)
{
    return { text.data(), static_cast<qsizetype>(text.size()) };
}
