#pragma once

// Generating one document from the form: the number, the checks, the page, its two files and
// the history record, in that order. Nothing is shown here; the outcome says what happened
// and the window tells the user.

#include <QDateTime>
#include <QString>

#include <optional>

#include "model/receipt_form.h"
#include "storage/counter_file.h"
#include "storage/history.h"
#include "storage/json_file.h"
#include "storage/output_names.h"
#include "workflow/duplicate_number.h"

class PageLogoCache;

// Where a document's files go and where its number and record are kept.
struct GenerationPlaces {
    QString output_folder;
    QString data_folder;
    QString history_file;
};

struct GenerationOutcome {
    enum class Kind {
        generated,
        number_not_drawn, // the counter file could not be used: `counter_error`
        missing_business_name,
        missing_customer_name,
        missing_items,
        unusable_number, // `reason` names the grid cell or the VAT field
        failed, // nothing or only part was written: `reason`, and `files` when some exist
        duplicate_declined, // the typed number belongs to another document; nothing was written
    };
    Kind kind = Kind::failed;
    // The number drawn for this attempt when the form had none. It is drawn before the checks
    // and belongs in the form whatever came after, so the next attempt uses it without drawing
    // another.
    QString drawn_number;
    std::optional<CounterError> counter_error;
    QString reason;
    OutputPaths files; // the files written, when any were
    KeptCopy kept_history; // a damaged history kept aside before the record was added

    bool ok() const { return kind == Kind::generated; }
};

// The history record of a document written to `files` at `when`, its amounts as the form shows
// them ("0.00" and "0" in place of an empty field).
HistoryRecord history_record_of(const ReceiptForm &form, const QString &document_number,
    const OutputPaths &files, const QDateTime &when);

// Generates the document in <output>/<year>/<month> of `now`, named from `now`, never replacing
// an earlier document; the PDF is made from the PNG file as written, and carries the page's
// texts, its description and the form's data (document_pdf_contents.h). `logos` keeps the
// page's prepared logo between generations. A typed number that the history gives to another
// document is written again only when `confirm_duplicate` agrees (see may_issue_number); a
// number drawn here is new and not looked up.
GenerationOutcome generate_document(const ReceiptForm &form, const QDateTime &now,
    const GenerationPlaces &places, PageLogoCache &logos,
    const ConfirmDuplicateNumber &confirm_duplicate = {});
