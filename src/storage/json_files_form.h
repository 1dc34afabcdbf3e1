#pragma once

// Whether bytes are exactly what json_file_bytes writes for the value they hold (the data files'
// own form), checked against simdjson's reading without writing anything; and the records of a
// list in that form, read a batch at a time so that a long history never needs a parse tree of
// the whole file in memory.

#include <QByteArrayView>

#include <cstddef>
#include <functional>

#include "storage/json_reader.h"

// `text` is exactly what json_file_bytes would write for `value` at nesting `level` (0 for a
// whole file): indent, escapes and number spelling alike. Numbers with a fraction or an exponent
// count as not in that form, as do objects with a repeated key.
bool in_files_form(QByteArrayView text, JsonElement value, int level = 0);

// Calls visit(index, record, text) for each record (an object) of a list of objects written in the
// files' own form, `text` being the record's own bytes; last record first when `backwards`. False
// (possibly after some visits) when the bytes are not laid out as such a list, or a visit returns
// false. A file that is such a list in every byte but empty objects reads as one that is not.
bool for_each_listed_record(QByteArrayView bytes, JsonReader &reader, bool backwards,
    const std::function<bool(std::size_t index, JsonElement record, QByteArrayView text)> &visit);
