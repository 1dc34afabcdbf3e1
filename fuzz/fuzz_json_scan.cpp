// The fast history reader against the JSON library, on arbitrary bytes: whatever the scan accepts
// the library must read too, as the same kind of value; when the scan calls the bytes the data
// files' own form, writing the library's value again must give exactly those bytes (the history
// is extended in place only on that promise); and the scan's texts equal the library's.

#include <QByteArray>

#include "fuzz_support.h"
#include "storage/json_file.h"
#include "storage/json_scan.h"

namespace {

Json::value_t kind_type(JsonScan::Kind kind)
{
    switch (kind) {
    case JsonScan::Kind::null:
        return Json::value_t::null;
    case JsonScan::Kind::boolean:
        return Json::value_t::boolean;
    case JsonScan::Kind::number:
        return Json::value_t::number_float; // any number
    case JsonScan::Kind::string:
        return Json::value_t::string;
    case JsonScan::Kind::array:
        return Json::value_t::array;
    case JsonScan::Kind::object:
        return Json::value_t::object;
    }
    return Json::value_t::discarded;
}

void check_same(const JsonScan &scan, const JsonScan::Node &node, const Json &value)
{
    const Json::value_t want = kind_type(node.kind);
    if (want == Json::value_t::number_float)
        FUZZ_CHECK(value.is_number());
    else
        FUZZ_CHECK(value.type() == want);
    FUZZ_CHECK(scan.value_text(node) == json_value_text(value));
    QByteArray utf8;
    scan.append_text_utf8(utf8, node);
    FUZZ_CHECK(QString::fromUtf8(utf8) == json_value_text(value));
    if (node.kind == JsonScan::Kind::array) {
        FUZZ_CHECK(node.count == value.size());
        const auto elements = scan.elements(node);
        FUZZ_CHECK(elements.size() == value.size());
        for (size_t i = 0; i < elements.size(); ++i)
            check_same(scan, scan.node(elements[i]), value[i]);
    } else if (node.kind == JsonScan::Kind::object) {
        // The library keeps one value per key: the last one written, as member() finds it.
        for (auto it = value.begin(); it != value.end(); ++it) {
            const JsonScan::Node *found = scan.member(node, it.key());
            FUZZ_CHECK(found != nullptr);
            check_same(scan, *found, it.value());
        }
        FUZZ_CHECK(node.count >= value.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzz_bytes(data, size);
    const JsonReadResult parsed = parse_json_bytes(bytes);
    const auto scan = JsonScan::parse(bytes);
    if (!scan)
        return 0;
    FUZZ_CHECK(parsed.ok());
    check_same(*scan, scan->root(), parsed.value);
    if (scan->canonical())
        FUZZ_CHECK(json_file_bytes(parsed.value) == bytes);
    return 0;
}
