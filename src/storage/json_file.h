#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <initializer_list>

#include <nlohmann/json.hpp>

#include "storage/bounded_read.h"

// Every data file of the application is read and written through this module, so they all share
// one on-disk form: UTF-8, 4-space indent, keys in the order they were added, non-ASCII characters
// as \uXXXX escapes, the platform's line breaks and no line break after the closing bracket.

using Json = nlohmann::ordered_json;

// The deepest nesting of lists and objects a data file may have; deeper content is refused as
// not readable. Real files nest two or three levels. Copying, comparing and writing a JSON value
// recurse once per level, so without a limit a hand-made file of 100,000 nested brackets would
// exhaust the stack (and written back with indentation it would need gigabytes).
inline constexpr int kMaxJsonDepth = 512;

// A write that did not happen; an empty reason means success.
struct WriteResult {
    QString error;

    bool ok() const { return error.isEmpty(); }
};

enum class JsonReadStatus {
    ok, // the file was read and parsed
    missing, // no file of that name
    unreadable, // it exists but could not be opened or read (permissions, a folder, ...)
    not_json, // it was read but is not valid UTF-8 JSON (an empty file included)
};

struct JsonReadResult {
    JsonReadStatus status = JsonReadStatus::missing;
    Json value; // the parsed content when status is ok
    QByteArray raw; // the bytes as read, for ok and not_json
    QString error; // why the file could not be used; empty for ok and missing

    bool ok() const { return status == JsonReadStatus::ok; }
    // The file is there but its content cannot be used as it stands.
    bool damaged() const
    {
        return status == JsonReadStatus::unreadable || status == JsonReadStatus::not_json;
    }
};

// The line break of data files on this platform: "\r\n" on Windows, "\n" elsewhere.
QByteArrayView json_line_break();

// The exact bytes a data file holds for the value.
QByteArray json_file_bytes(const Json &value);

// Parses bytes as UTF-8 JSON (a leading byte order mark is skipped). Invalid UTF-8 is a parse
// error, and so is nesting deeper than kMaxJsonDepth.
JsonReadResult parse_json_bytes(QByteArray bytes);

// A whole file's bytes, unparsed.
struct FileBytes {
    bool exists = false;
    bool read = false; // false with `error` when it exists but could not be read
    QByteArray bytes;
    QString error;
};
// Only a regular file of at most `limit` bytes is read (see read_regular_file); anything else
// counts as existing but unreadable, so its caller treats it as a damaged file.
FileBytes read_file_bytes(const QString &path, qint64 limit = kRecordsFileLimit);

JsonReadResult read_json_file(const QString &path, qint64 limit = kRecordsFileLimit);

// Writes through save_file_atomically: a crash or a full disk leaves the old file or the new one,
// never half.
WriteResult write_file_atomically(const QString &path, const QByteArray &bytes);
// The same for content that lies in pieces, written one after another.
WriteResult write_file_atomically(const QString &path, std::initializer_list<QByteArrayView> parts);
WriteResult write_json_file(const QString &path, const Json &value);

// Keeps an unusable data file beside itself before a new file takes its name, e.g.
// saved_customers.json -> saved_customers.corrupt-20250131_174502.json (then -2, -3, ... when
// that name is taken). Readable content is copied; a file that cannot be read is renamed, which
// needs no read access. Returns the kept copy's path, or the reason in `error`.
struct KeptCopy {
    QString path;
    QString error;

    bool ok() const { return error.isEmpty(); }
};
KeptCopy keep_damaged_file(const QString &path, const JsonReadResult &read, const QDateTime &when);

// What to do with an existing file before new content replaces it: nothing (an empty path) when
// the file is missing, usable, or empty so that there is nothing to lose; otherwise
// keep_damaged_file. `wrong_shape` marks parsed JSON that the caller cannot use either (an object
// where a list belongs), which is kept as well.
KeptCopy keep_before_replacing(
    const QString &path, const JsonReadResult &read, bool wrong_shape, const QDateTime &when);

// A value as the user should see it: text as it is, null as empty text, anything else (numbers,
// true/false, arrays, objects in a hand-edited file) as its compact JSON text.
QString json_value_text(const Json &value);

// The text of `key` in an object; `fallback` when the value is not an object or lacks the key.
QString json_member_text(const Json &object, const char *key, const QString &fallback = {});

// How a value's kind reads in a sentence: "a number", "an object", "null".
QString json_kind_text(const Json &value);
