#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

#include "storage/json_file.h"

// One generated document as receipt_history.json remembers it. Every value is text, the amounts
// as the form showed them, with the currency symbol beside them so that a later change of the
// currency cannot alter what the history says.
struct HistoryRecord {
    QString generated_at; // "yyyy-MM-dd HH:mm:ss"
    QString invoice_number;
    QString document_type;
    QString template_name;
    QString currency_name;
    QString currency_symbol;
    QString customer_name;
    QString invoice_date; // "dd/MM/yyyy"
    QString subtotal;
    QString vat_percent;
    QString vat_amount;
    QString gross_total;
    QString image_path;
    QString pdf_path;

    friend bool operator==(const HistoryRecord &, const HistoryRecord &) = default;
};

inline const QString kHistoryFileName = QStringLiteral("receipt_history.json");

// The fourteen keys in file order.
Json history_record_json(const HistoryRecord &record);

// Appending never edits or drops an earlier record. A file that holds JSON other than a list
// makes the append fail and stays as it is. A file that cannot be read or parsed is kept beside
// itself (keep_damaged_file, named from `when`) and a new history starts with this record; when it
// cannot be kept, nothing is written.
struct HistoryAppended {
    QString error;
    KeptCopy kept; // kept.path is set when a damaged file was kept aside

    bool ok() const { return error.isEmpty(); }
};
HistoryAppended append_history_record(const QString &path, const HistoryRecord &record,
    const QDateTime &when = QDateTime::currentDateTime());

// The same append in two steps, so that reading and checking the history can go on while the
// document's files are made, and the record is written only once they exist:
//
//   PreparedHistoryAppend prepared = prepare_history_append(path, record, when); // any thread
//   HistoryAppended appended = commit_history_append(std::move(prepared));
//
// Preparing reads and checks the file and works out what it is to hold, writing nothing;
// committing writes it (keeping a damaged file aside first). Nothing else may write the file in
// between; a file whose size changed meanwhile is left alone and the append fails.
class PreparedHistoryAppend {
public:
    PreparedHistoryAppend(PreparedHistoryAppend &&) noexcept;
    PreparedHistoryAppend &operator=(PreparedHistoryAppend &&) noexcept;
    // An append never committed leaves the file as it was, and no note of it.
    ~PreparedHistoryAppend();

    // An append that only changes the file's end first writes and syncs a note of the change
    // beside it (storage/file_tail.h). This starts that note now, on another thread, so that
    // its sync overlaps the making of the document's files; the file itself is still written
    // only by the commit. Nothing happens for any other append.
    void write_note_ahead();

    struct Plan;

private:
    explicit PreparedHistoryAppend(std::unique_ptr<Plan> plan);
    friend PreparedHistoryAppend prepare_history_append(
        const QString &, const HistoryRecord &, const QDateTime &);
    friend HistoryAppended commit_history_append(PreparedHistoryAppend);

    std::unique_ptr<Plan> plan_;
};
PreparedHistoryAppend prepare_history_append(
    const QString &path, const HistoryRecord &record, const QDateTime &when);
HistoryAppended commit_history_append(PreparedHistoryAppend prepared);

// The history as the history dialog shows it: fifteen lines per record, newest first and
// numbered from 1, each record ending with 80 hyphens, no line break after the last line.
struct HistoryText {
    enum class Status { ok, missing, empty, failed };
    Status status = Status::missing;
    QString text;
    QString error; // why it failed

    bool ok() const { return status == Status::ok; }
};
HistoryText history_text_from_json(const Json &history);
HistoryText read_history_text(const QString &path);
