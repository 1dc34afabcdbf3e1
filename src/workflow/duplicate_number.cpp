#include "workflow/duplicate_number.h"

#include "storage/history_lookup.h"
#include "workflow/generation.h"

std::optional<HistoryRecord> other_document_with_number(
    const ReceiptForm &form, const QString &number, const QString &history_file)
{
    std::optional<HistoryRecord> earlier = find_issued_document_in_file(history_file, number);
    if (!earlier)
        return std::nullopt;
    // Compared with the record this generation would append, so that both sides went through
    // the same casing and the same stand-ins for empty fields.
    const HistoryRecord made = history_record_of(form, number, {}, {});
    if (earlier->customer_name == made.customer_name && earlier->gross_total == made.gross_total)
        return std::nullopt;
    return earlier;
}

bool may_issue_number(const ReceiptForm &form, const QString &number, const QString &history_file,
    const ConfirmDuplicateNumber &confirm)
{
    if (!confirm)
        return true;
    const std::optional<HistoryRecord> earlier
        = other_document_with_number(form, number, history_file);
    return !earlier || confirm(number, *earlier);
}
