#include "storage/history.h"

#include <algorithm>
#include <array>
#include <future>
#include <memory>
#include <string>

#include "storage/background_step.h"
#include "storage/bounded_read.h"
#include "storage/file_tail.h"
#include "storage/history_keys.h"
#include "storage/json_files_form.h"
#include "storage/json_reader.h"
#include "storage/known_file.h"

namespace {

constexpr const auto &keys = kHistoryKeys;

// What the file is to hold after the append: `old_prefix` bytes of the old content, then
// `bytes`. A file already in the files' own form grows in place: the new element goes in before
// its closing bracket, which gives the same bytes as writing the whole list anew, without
// building every record in memory.
struct NewContent {
    qsizetype old_prefix = 0;
    QByteArray bytes;
    QString error;
    bool damaged = false; // the old content is not JSON: it is kept, and a list starts anew
    bool rewritten = false; // a hand-edited list written anew in the files' form
};

// The record as the next element of a list in the files' form, after its first `keep` bytes
// (everything before the line break and closing bracket); `keep` 0 for the empty list "[]".
NewContent element_after(qsizetype keep, const Json &record)
{
    const QByteArray line_break = json_line_break().toByteArray();
    const QByteArray indent = line_break + QByteArray(4, ' ');
    QByteArray element = json_file_bytes(record);
    element.replace(line_break, indent);
    NewContent content;
    content.old_prefix = keep;
    content.bytes = (keep == 0 ? '[' : ',') + indent + element + line_break + ']';
    return content;
}

NewContent appended_in_place(const QByteArray &canonical_list, const Json &record)
{
    return element_after(
        canonical_list == "[]" ? 0 : canonical_list.size() - json_line_break().size() - 1, record);
}

QString not_a_list(const QString &kind)
{
    return QStringLiteral("The receipt history file holds %1 instead of a list of records, so it "
                          "was left unchanged.")
        .arg(kind);
}

// The old list in the files' own form, checked record by record against simdjson's reading.
bool list_in_files_form(const QByteArray &bytes)
{
    if (bytes == "[]")
        return true;
    JsonReader reader;
    return for_each_listed_record(
        bytes, reader, false, [](std::size_t, JsonElement record, QByteArrayView text) {
            return in_files_form(text, record, 1);
        });
}

NewContent content_with(const QByteArray &old_bytes, const Json &record)
{
    if (list_in_files_form(old_bytes))
        return appended_in_place(old_bytes, record);
    // Hand-edited or damaged: the JSON library reads it, and the list is written anew.
    JsonReadResult parsed = parse_json_bytes(old_bytes);
    if (!parsed.ok())
        return { 0, {}, {}, true };
    if (!parsed.value.is_array())
        return { 0, {}, not_a_list(json_kind_text(parsed.value)) };
    parsed.value.push_back(record);
    return { 0, json_file_bytes(parsed.value), {}, false, true };
}

// The content of a file with nothing in it: an empty list, object or text, or null.
bool empty_content(JsonElement root)
{
    switch (root.type()) {
    case simdjson::dom::element_type::NULL_VALUE:
        return true;
    case simdjson::dom::element_type::ARRAY:
        return as_array(root).begin() == as_array(root).end();
    case simdjson::dom::element_type::OBJECT:
        return as_object(root).begin() == as_object(root).end();
    case simdjson::dom::element_type::STRING:
        return as_string(root).empty();
    default:
        break;
    }
    return false;
}

// The values of one record by key position in `keys`; a key given twice counts with its last
// value, as a JSON reader would keep it.
using RecordValues = std::array<std::optional<JsonElement>, keys.size()>;

RecordValues record_values(simdjson::dom::object record)
{
    RecordValues values {};
    size_t position = 0;
    for (const simdjson::dom::key_value_pair member : record) {
        // Records written by the application have their keys in file order: try that place
        // first, then the others.
        for (size_t tried = 0; tried < keys.size(); ++tried) {
            const size_t slot = (position + tried) % keys.size();
            if (member.key == keys[slot].name) {
                values[slot] = member.value;
                break;
            }
        }
        ++position;
    }
    return values;
}

consteval size_t slot_of(std::string_view name)
{
    for (size_t i = 0; i < keys.size(); ++i) {
        if (name == keys[i].name)
            return i;
    }
    throw "unknown history key";
}

template <size_t N> void add(std::string &out, const char (&literal)[N])
{
    out.append(literal, N - 1);
}

// The text is built as UTF-8 straight from the file's bytes and converted once at the end:
// a string object per value would cost more than the whole reading. It grows in a std::string,
// whose appends are inline; QByteArray's go through insert() and cost a third of the text.
void append_record_text(std::string &out, simdjson::dom::object record, qsizetype number)
{
    if (number > 1)
        out += '\n';
    const RecordValues values = record_values(record);
    const auto put = [&](size_t slot, const char *fallback) {
        if (const std::optional<JsonElement> &found = values[slot])
            append_json_element_text(out, *found);
        else
            out += fallback;
    };
    std::string symbol;
    if (const std::optional<JsonElement> &found = values[slot_of("currency_symbol")])
        append_json_element_text(symbol, *found);
    else
        symbol = "\xE2\x82\xA6"; // the naira sign in UTF-8

    add(out, "Receipt ");
    out += std::to_string(number);
    add(out, "\nGenerated At: ");
    put(slot_of("generated_at"), "-");
    add(out, "\nDocument Type: ");
    put(slot_of("document_type"), "-");
    add(out, "\nTemplate: ");
    put(slot_of("template_name"), "-");
    add(out, "\nCurrency: ");
    put(slot_of("currency_name"), "NGN - Nigerian Naira");
    add(out, "\nDocument No: ");
    put(slot_of("invoice_number"), "-");
    add(out, "\nCustomer Name: ");
    put(slot_of("customer_name"), "-");
    add(out, "\nInvoice Date: ");
    put(slot_of("invoice_date"), "-");
    add(out, "\nSubtotal: ");
    out += symbol;
    put(slot_of("subtotal"), "0.00");
    add(out, "\nVAT %: ");
    put(slot_of("vat_percent"), "0");
    add(out, "\nVAT Amount: ");
    out += symbol;
    put(slot_of("vat_amount"), "0.00");
    add(out, "\nGross Total: ");
    out += symbol;
    put(slot_of("gross_total"), "0.00");
    add(out, "\nPNG Path: ");
    put(slot_of("image_path"), "-");
    add(out, "\nPDF Path: ");
    put(slot_of("pdf_path"), "-");
    out += '\n';
    out.append(80, '-');
}

HistoryText finished_text(const std::string &text)
{
    return { HistoryText::Status::ok,
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), {} };
}

HistoryText text_from_root(JsonElement root)
{
    HistoryText result;
    if (empty_content(root)) {
        result.status = HistoryText::Status::empty;
        return result;
    }
    result.status = HistoryText::Status::failed;
    if (!root.is_array()) {
        result.error = QStringLiteral("The history holds %1 instead of a list of records.")
                           .arg(json_element_kind_text(root));
        return result;
    }
    std::vector<JsonElement> records;
    for (const JsonElement entry : as_array(root)) {
        if (!entry.is_object()) {
            result.error = QStringLiteral("Record %1 of the history is %2, not an object.")
                               .arg(records.size() + 1)
                               .arg(json_element_kind_text(entry));
            return result;
        }
        records.push_back(entry);
    }
    std::string text;
    text.reserve(records.size() * 720);
    qsizetype number = 0;
    for (auto record = records.rbegin(); record != records.rend(); ++record)
        append_record_text(text, as_object(*record), ++number);
    return finished_text(text);
}

// A history in the files' own form is read a batch of records at a time, newest first, with
// little memory; any other JSON is read whole. Nothing when the reader refuses the bytes.
std::optional<HistoryText> text_from_bytes(const QByteArray &bytes, JsonReader &reader)
{
    std::string text;
    qsizetype number = 0;
    const bool listed = for_each_listed_record(
        bytes, reader, true, [&](std::size_t, JsonElement record, QByteArrayView) {
            if (number == 0)
                text.reserve(std::size_t(bytes.size()) * 11 / 10);
            append_record_text(text, as_object(record), ++number);
            return true;
        });
    if (listed)
        return finished_text(text);
    if (const std::optional<JsonElement> root = reader.read(bytes))
        return text_from_root(*root);
    return std::nullopt;
}

HistoryText failed_text(const QString &reason)
{
    return { HistoryText::Status::failed, {}, reason };
}

} // namespace

Json history_record_json(const HistoryRecord &record)
{
    Json json = Json::object();
    for (const HistoryKey &key : keys)
        json[std::string(key.name)] = (record.*key.member).toStdString();
    return json;
}

struct PreparedHistoryAppend::Plan {
    QString path;
    QDateTime when;
    FileBytes file; // the old content, let go once an append in place needs only its end
    std::shared_ptr<void> file_memory; // where file.bytes lie; goes with them
    NewContent content;
    std::optional<FileEnd> end; // set when the list grows in place
    Waited<Status> note; // the note of an append in place, written ahead

    ~Plan()
    {
        if (note.valid() && note.get().ok())
            drop_file_tail_note(path);
    }
};

void PreparedHistoryAppend::write_note_ahead()
{
    if (!plan_->end || plan_->note.valid())
        return;
    plan_->note
        = start_in_background([path = plan_->path, end = *plan_->end, tail = plan_->content.bytes] {
              return note_file_tail_change(path, end, tail);
          });
}

PreparedHistoryAppend::PreparedHistoryAppend(std::unique_ptr<Plan> plan)
    : plan_(std::move(plan))
{
}
PreparedHistoryAppend::PreparedHistoryAppend(PreparedHistoryAppend &&) noexcept = default;
PreparedHistoryAppend &PreparedHistoryAppend::operator=(
    PreparedHistoryAppend &&) noexcept = default;
PreparedHistoryAppend::~PreparedHistoryAppend() = default;

// A history that still holds exactly what this process wrote grows with no proof of its form,
// and without holding it in memory: its end is read, and the CRC-64 of the rest taken piece by
// piece. Nothing when it is not such a file.
QByteArray list_end_bytes()
{
    return json_line_break().toByteArray() + ']';
}

// The end of a list this process grew in place and nobody touched since: what the next record
// replaces, known without reading the file.
std::optional<FileEnd> remembered_list_end(const QString &path, const QByteArray &list_end)
{
    if (!can_replace_file_tails())
        return std::nullopt;
    std::optional<FileEnd> end = unchanged_file_end(path);
    if (!end || end->old_tail != list_end || end->keep < 2)
        return std::nullopt;
    return end;
}

PreparedHistoryAppend prepare_history_append(
    const QString &path, const HistoryRecord &record, const QDateTime &when)
{
    auto plan = std::make_unique<PreparedHistoryAppend::Plan>();
    plan->path = path;
    plan->when = when;
    const Json entry = history_record_json(record);
    NewContent &content = plan->content;
    const QByteArray list_end = list_end_bytes();
    // A change cut short is settled first; settling changes the file, which is then no longer
    // the one remembered, and the whole file is read below.
    settle_unfinished_tail(path);
    if (std::optional<FileEnd> end = remembered_list_end(path, list_end)) {
        content = element_after(end->keep, entry);
        plan->end = std::move(end);
        return PreparedHistoryAppend(std::move(plan));
    }
    // The whole file is held only while it is checked: in memory that the system gets back when
    // it is let go, which the page drawn next would otherwise not find free.
    SeparateRead read = read_regular_file_separately(path, kRecordsFileLimit);
    plan->file = { read.read.exists, read.read.read, std::move(read.read.bytes),
        std::move(read.read.error) };
    plan->file_memory = std::move(read.memory);
    const QByteArray &bytes = plan->file.bytes;
    if (plan->file.exists && !plan->file.read) {
        content.damaged = true;
    } else if (plan->file.exists) {
        // The end an append in place replaces, with the CRC of what stays: the whole file's CRC
        // follows from it without a second pass over the file.
        const std::optional<FileEnd> end
            = bytes.size() > list_end.size() + 1 && QByteArrayView(bytes).endsWith(list_end)
            ? file_end_of(bytes, bytes.size() - list_end.size())
            : std::nullopt;
        const std::optional<FileStamp> stamp = end
            ? file_stamp_of(path, bytes.size(), crc_after_change(*end, end->old_tail))
            : file_stamp(path, { QByteArrayView(bytes) });
        content = stamp && is_remembered(path, *stamp) ? appended_in_place(bytes, entry)
                                                       : content_with(bytes, entry);
        // A list that grows changes only its end: written in place, it costs the record's bytes
        // instead of a rewrite of the whole history.
        if (end && content.old_prefix == end->keep && can_replace_file_tails()) {
            plan->end = end;
            plan->file.bytes = QByteArray();
            plan->file_memory.reset();
        }
    }
    if (content.bytes.isEmpty() && content.error.isEmpty())
        content.bytes = json_file_bytes(Json::array({ entry }));
    return PreparedHistoryAppend(std::move(plan));
}

HistoryAppended commit_history_append(PreparedHistoryAppend prepared)
{
    HistoryAppended result;
    PreparedHistoryAppend::Plan &plan = *prepared.plan_;
    const QString &path = plan.path;
    const FileBytes &file = plan.file;
    const NewContent &content = plan.content;
    if (!content.error.isEmpty()) {
        result.error = content.error;
        return result;
    }
    if (content.damaged) {
        JsonReadResult old;
        old.status = file.read ? JsonReadStatus::not_json : JsonReadStatus::unreadable;
        old.raw = file.bytes;
        result.kept = keep_before_replacing(path, old, false, plan.when);
        if (!result.kept.ok()) {
            result.error = QStringLiteral("The unreadable receipt history file could not be "
                                          "kept aside: ")
                + result.kept.error;
            return result;
        }
    }
    const QByteArrayView kept_bytes
        = QByteArrayView(file.bytes).first(std::min(content.old_prefix, file.bytes.size()));
    const bool noted = plan.note.valid() && plan.note.get().ok();
    const WriteResult written = plan.end
        ? WriteResult { (noted ? replace_noted_file_tail : replace_file_tail)(
            path, *plan.end, content.bytes)
                            .error() }
        : write_file_atomically(path, { kept_bytes, QByteArrayView(content.bytes) });
    // A list grown in place or started anew is in the files' form by construction; a rewritten
    // hand-edited list is proven again at the next append, as is anything after a failure.
    std::optional<FileStamp> stamp;
    std::optional<FileEnd> next_end; // what the next record replaces
    if (written.ok() && plan.end) {
        const qint64 size = plan.end->keep + content.bytes.size();
        stamp = file_stamp_of(path, size, crc_after_change(*plan.end, content.bytes));
        const QByteArray list_end = list_end_bytes();
        next_end = FileEnd { size, size - list_end.size(),
            crc_after_change(*plan.end, QByteArrayView(content.bytes).chopped(list_end.size())),
            list_end };
    } else if (written.ok() && !content.rewritten) {
        stamp = file_stamp(path, { kept_bytes, QByteArrayView(content.bytes) });
    }
    if (stamp && next_end)
        remember_file(path, *stamp, *next_end);
    else if (stamp)
        remember_file(path, *stamp);
    else
        forget_file(path);
    if (!written.ok())
        result.error = written.error;
    return result;
}

HistoryAppended append_history_record(
    const QString &path, const HistoryRecord &record, const QDateTime &when)
{
    return commit_history_append(prepare_history_append(path, record, when));
}

HistoryText history_text_from_json(const Json &history)
{
    JsonReader reader;
    return text_from_bytes(json_file_bytes(history), reader)
        .value_or(failed_text(QStringLiteral("The history is not JSON.")));
}

HistoryText read_history_text(const QString &path)
{
    const FileBytes file = read_file_bytes(path);
    if (!file.exists)
        return {};
    if (!file.read)
        return failed_text(file.error);
    JsonReader reader;
    if (std::optional<HistoryText> text = text_from_bytes(file.bytes, reader))
        return *text;
    const JsonReadResult parsed = parse_json_bytes(file.bytes);
    return parsed.ok() ? history_text_from_json(parsed.value) : failed_text(parsed.error);
}
