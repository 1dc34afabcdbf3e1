// The simdjson reading of the data files against the JSON library, on arbitrary bytes: whatever
// the reader accepts the library must read as the same value, with the same texts; what it
// refuses the library must refuse too, but for integers beyond 64 bits and bytes after a NUL
// (where the library stops reading); when the bytes are called
// the data files' own form, writing the library's value again must give exactly those bytes (the
// history is extended in place only on that promise); and a list read record by record must hold
// the library's records.

#include <QByteArray>

#include <cctype>

#include "fuzz_support.h"
#include "model/utf8_text.h"
#include "storage/json_file.h"
#include "storage/json_files_form.h"
#include "storage/json_reader.h"

namespace {

// A run of more digits than a 64-bit integer has, which the library reads as a fraction.
bool has_long_digit_run(const QByteArray &bytes)
{
    int run = 0;
    for (const char c : bytes) {
        run = std::isdigit(static_cast<unsigned char>(c)) ? run + 1 : 0;
        if (run >= 19)
            return true;
    }
    return false;
}

void check_same(JsonElement element, const Json &value)
{
    FUZZ_CHECK(json_from_element(element) == value);
    FUZZ_CHECK(json_element_text(element) == json_value_text(value));
    FUZZ_CHECK(json_element_kind_text(element) == json_kind_text(value));
    std::string utf8;
    append_json_element_text(utf8, element);
    FUZZ_CHECK(utf8_text(utf8) == json_value_text(value)); // a leading U+FEFF kept
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzz_bytes(data, size);
    const JsonReadResult parsed = parse_json_bytes(bytes);
    JsonReader reader;
    const std::optional<JsonElement> root = reader.read(bytes);
    if (!root) {
        FUZZ_CHECK(!parsed.ok() || has_long_digit_run(bytes) || bytes.contains('\0'));
    } else {
        FUZZ_CHECK(parsed.ok());
        check_same(*root, parsed.value);
        if (in_files_form(bytes, *root))
            FUZZ_CHECK(json_file_bytes(parsed.value) == bytes);
    }

    std::size_t visited = 0;
    bool every_record_in_form = true;
    const bool listed = for_each_listed_record(
        bytes, reader, false, [&](std::size_t index, JsonElement record, QByteArrayView text) {
            FUZZ_CHECK(index == visited++);
            FUZZ_CHECK(parsed.ok() && parsed.value.is_array() && index < parsed.value.size());
            check_same(record, parsed.value[index]);
            every_record_in_form = every_record_in_form && in_files_form(text, record, 1);
            return true;
        });
    if (listed) {
        FUZZ_CHECK(visited == parsed.value.size());
        if (every_record_in_form)
            FUZZ_CHECK(json_file_bytes(parsed.value) == bytes);
    }
    return 0;
}
