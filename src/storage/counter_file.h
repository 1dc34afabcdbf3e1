#pragma once

// The counter files in the data folder: one per document type ("inv_counter.txt"), each holding
// the number the next document of that type gets.

#include <QString>

#include <optional>

#include "model/document_number.h"
#include "model/kept_thread.h"
#include "model/result.h"

struct CounterError {
    enum class Kind { CannotRead, NotANumber, CannotWrite };
    Kind kind = Kind::CannotRead;
    QString file_path;
    QString reason;
};

struct DocumentNumberResult {
    QString number; // the document number, when the counter was advanced
    std::optional<CounterError> error; // set when it was not; the file is then as it was

    bool ok() const { return !error.has_value(); }
};

// Hands out the next document number of a type from its counter file in the data folder and
// advances the file by one. A missing file counts as holding 1. The file is rewritten atomically
// and the number is handed out only once the advanced count is safely in the file (a full disk
// hands out nothing and keeps the old count); a file that cannot be read, is not a regular file
// of a few bytes, or does not hold a whole number, is never overwritten, so the user's number is
// not lost and the user can correct it.
DocumentNumberResult draw_next_document_number(
    const QString &data_folder, const QString &document_type);

// draw_next_document_number in two steps, so that the advanced count can reach the disk while
// the document is drawn. `tentative_number()` is known at once but must not be handed out (shown,
// or written into any file) before `confirm()` has given it back: only then is the advanced
// count in the file. `confirm()` waits for the save, and gives the same answer every time.
class PendingDocumentNumber {
public:
    PendingDocumentNumber(DocumentNumberResult tentative, QString path, Waited<Status> saved);

    const QString &tentative_number() const { return tentative_.number; }
    const DocumentNumberResult &confirm();

private:
    DocumentNumberResult tentative_;
    QString path_;
    Waited<Status> saved_;
};
PendingDocumentNumber begin_next_document_number(
    const QString &data_folder, const QString &document_type);
