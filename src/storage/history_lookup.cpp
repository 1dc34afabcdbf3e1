#include "storage/history_lookup.h"

#include "storage/history_keys.h"
#include "storage/json_files_form.h"
#include "storage/json_reader.h"

namespace {

// Compared as UTF-8 bytes, so that the thousands of records that do not match cost no string
// object each.
bool has_number(simdjson::dom::object record, const QByteArray &number)
{
    const std::optional<JsonElement> value = last_member(record, "invoice_number");
    if (!value || !value->is_string())
        return false;
    return utf8_view(as_string(*value)).trimmed() == number;
}

HistoryRecord record_of(simdjson::dom::object object)
{
    HistoryRecord record;
    for (const HistoryKey &key : kHistoryKeys) {
        if (const std::optional<JsonElement> value = last_member(object, key.name))
            record.*key.member = json_element_text(*value);
    }
    return record;
}

} // namespace

std::optional<HistoryRecord> find_issued_document(QByteArrayView history, const QString &number)
{
    const QByteArray wanted = number.trimmed().toUtf8();
    if (wanted.isEmpty())
        return std::nullopt;
    JsonReader reader;
    std::optional<HistoryRecord> found;
    // A history in the files' own form is read newest first, a batch at a time, and the reading
    // stops at the first match; any other JSON is read whole.
    const auto visit = [&](std::size_t, JsonElement record, QByteArrayView) {
        if (!has_number(as_object(record), wanted))
            return true;
        found = record_of(as_object(record));
        return false;
    };
    if (for_each_listed_record(history, reader, true, visit) || found)
        return found;
    const std::optional<JsonElement> root = reader.read(history);
    if (!root || !root->is_array())
        return std::nullopt;
    for (const JsonElement entry : as_array(*root)) {
        if (entry.is_object() && has_number(as_object(entry), wanted))
            found = record_of(as_object(entry));
    }
    return found;
}

std::optional<HistoryRecord> find_issued_document_in_file(
    const QString &path, const QString &number)
{
    const FileBytes file = read_file_bytes(path);
    if (!file.read)
        return std::nullopt;
    return find_issued_document(file.bytes, number);
}
