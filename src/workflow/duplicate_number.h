#pragma once

// A number typed (or kept from the last document) that the history already gives to another
// document: the user decides whether a second document may carry it. Regenerating the same
// document under its own number, after a typo say, is not asked about.

#include <QString>

#include <functional>
#include <optional>

#include "model/receipt_form.h"
#include "storage/history.h"

// Asked with the number and the latest earlier record that carries it; true to go on.
using ConfirmDuplicateNumber
    = std::function<bool(const QString &number, const HistoryRecord &earlier)>;

// The latest record in `history_file` with `number` when it belongs to another document than
// the one `form` makes: another customer name (as the history stores it, after name casing) or
// another gross total text. Nothing when the number is new, the record is this same document,
// or the history cannot be read.
std::optional<HistoryRecord> other_document_with_number(
    const ReceiptForm &form, const QString &number, const QString &history_file);

// Whether a document numbered `number` may be written: yes without asking when no other
// document has the number or nobody is there to ask (`confirm` empty), else as `confirm` says.
bool may_issue_number(const ReceiptForm &form, const QString &number, const QString &history_file,
    const ConfirmDuplicateNumber &confirm);
