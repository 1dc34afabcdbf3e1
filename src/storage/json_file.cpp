/*
 * Reading runs from read_json_file through read_file_bytes to parse_json_bytes, and the result
 * carries a status, the raw bytes and a reason instead of throwing. Writing turns a value into
 * bytes and hands them to save_file_atomically. The two directions meet in keep_before_replacing,
 * which uses an earlier read result to decide whether the old content must be kept aside, so it
 * has to be called before the new content is written. The last functions turn JSON values into
 * text for display.
 */
#include "storage/json_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "model/utf8_text.h"
#include "storage/atomic_file.h"
#include "storage/bounded_read.h"
#include "storage/file_tail.h"

namespace {

// nlohmann prefixes its messages with "[json.exception.parse_error.101] "; the user needs only
// the part after it.
QString reader_reason(const std::exception &error)
{
    // For example "[json.exception.type_error.302] type must be string" becomes "type must be
    // string". A message without the prefix is returned whole.
    QString text = QString::fromUtf8(error.what());
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype end = text.indexOf(QLatin1String("] "));
        if (end > 0)
            text.remove(0, end + 2);
    }
    return text;
}

// Whether lists and objects nest deeper than `limit` anywhere, text inside strings skipped. Exact
// for valid JSON, which is all that matters: anything else is refused by the parser anyway.
bool nested_deeper_than(QByteArrayView bytes, int limit)
{
    // A counter replaces recursion, so the scan itself uses no stack however deep the content is.
    // With a limit of 1, [[1]] is refused at its second bracket.
    int depth = 0;
    bool in_string = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (in_string) {
            // The byte after a backslash is skipped, so that an escaped quote does not end the
            // string and expose its brackets to the count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

bool name_taken(const QString &path)
{
    const QFileInfo info(path);
    // exists() follows a symbolic link and is false when the target is gone, so the link itself is
    // tested too; otherwise a dangling link's name would count as free.
    return info.exists() || info.isSymLink();
}

} // namespace

QByteArrayView json_line_break()
{
#if defined(Q_OS_WIN)
    return "\r\n";
#else
    return "\n";
#endif
}

QByteArray json_file_bytes(const Json &value)
{
    // Text that is not valid UTF-8 cannot come from a QString, but a replacement character is
    // still better than an exception in the middle of a save.
    const std::string text = value.dump(4, ' ', true, Json::error_handler_t::replace);
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
#if defined(Q_OS_WIN)
    // Line breaks inside texts are escaped as \n, so every raw line feed is a structural one.
    bytes.replace("\n", "\r\n");
#endif
    return bytes;
}

JsonReadResult parse_json_bytes(QByteArray bytes)
{
    JsonReadResult result;
    // The bytes are stored before any check, so a refused file still has its content in raw for
    // keep_damaged_file to copy.
    result.raw = std::move(bytes);
    if (nested_deeper_than(result.raw, kMaxJsonDepth)) {
        result.status = JsonReadStatus::not_json;
        result.error
            = QStringLiteral("The content is nested more than %1 levels deep.").arg(kMaxJsonDepth);
        return result;
    }
    try {
        result.value = Json::parse(result.raw.cbegin(), result.raw.cend());
        result.status = JsonReadStatus::ok;
    } catch (const Json::exception &error) {
        result.status = JsonReadStatus::not_json;
        result.error = reader_reason(error);
    }
    return result;
}

FileBytes read_file_bytes(const QString &path, qint64 limit)
{
    // This must come before the read, so that the bytes are taken after a change to the file's end
    // that was left unfinished has been dealt with.
    settle_unfinished_tail(path);
    BoundedRead read = read_regular_file(path, limit);
    return { read.exists, read.read, std::move(read.bytes), std::move(read.error) };
}

JsonReadResult read_json_file(const QString &path, qint64 limit)
{
    FileBytes file = read_file_bytes(path, limit);
    if (file.read)
        return parse_json_bytes(std::move(file.bytes));
    // The default status is missing, which stands when the file does not exist.
    JsonReadResult result;
    if (file.exists) {
        result.status = JsonReadStatus::unreadable;
        result.error = file.error;
    }
    return result;
}

WriteResult write_file_atomically(const QString &path, std::initializer_list<QByteArrayView> parts)
{
    return { save_file_atomically(path, parts).error() };
}

WriteResult write_file_atomically(const QString &path, const QByteArray &bytes)
{
    // The braces select the overload that takes a list of pieces.
    return write_file_atomically(path, { QByteArrayView(bytes) });
}

WriteResult write_json_file(const QString &path, const Json &value)
{
    return write_file_atomically(path, json_file_bytes(value));
}

KeptCopy keep_damaged_file(const QString &path, const JsonReadResult &read, const QDateTime &when)
{
    const QFileInfo info(path);
    // completeBaseName stops at the last dot, so a.b.json gives the stem a.b.corrupt-... and the
    // extension .json.
    const QString stem = info.completeBaseName() + QStringLiteral(".corrupt-")
        + when.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QString extension
        = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QDir folder = info.dir();
    QString kept = folder.filePath(stem + extension);
    for (int counter = 2; name_taken(kept); ++counter)
        kept = folder.filePath(stem + QLatin1Char('-') + QString::number(counter) + extension);

    // The read result must belong to this path. A rename leaves the original name free, while a
    // copy leaves the original in place until the caller replaces it.
    if (read.status == JsonReadStatus::unreadable) {
        QFile original(path);
        if (!original.rename(kept))
            return { {}, original.errorString() };
        return { kept, {} };
    }
    if (const WriteResult written = write_file_atomically(kept, read.raw); !written.ok())
        return { {}, written.error };
    return { kept, {} };
}

KeptCopy keep_before_replacing(
    const QString &path, const JsonReadResult &read, bool wrong_shape, const QDateTime &when)
{
    const bool unusable = read.damaged() || (read.ok() && wrong_shape);
    // An unreadable file also has empty raw bytes, although its content is unknown, so it is
    // exempt from the test for emptiness and is still kept.
    if (!unusable || (read.status != JsonReadStatus::unreadable && read.raw.isEmpty()))
        return {};
    return keep_damaged_file(path, read, when);
}

QString json_value_text(const Json &value)
{
    // Strings are taken directly because dump would add quotes and escapes. For other values dump
    // gives normalized text, so a hand-written 1.50 reads as 1.5.
    if (value.is_string())
        return utf8_text(value.get_ref<const std::string &>());
    if (value.is_null())
        return {};
    return utf8_text(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString json_member_text(const Json &object, const char *key, const QString &fallback)
{
    if (!object.is_object())
        return fallback;
    const auto found = object.find(key);
    // The fallback is for an absent key only; a key holding null gives empty text.
    return found == object.end() ? fallback : json_value_text(*found);
}

QString json_kind_text(const Json &value)
{
    if (value.is_null())
        return QStringLiteral("null");
    const QLatin1String name(value.type_name());
    return (value.is_array() || value.is_object() ? QStringLiteral("an ") : QStringLiteral("a "))
        + name;
}
