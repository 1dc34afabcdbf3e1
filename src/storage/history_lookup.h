#pragma once

// Finding an earlier document in the receipt history by its number, so that a number kept in
// the form from the last document is not issued to a second one unnoticed.

#include <QByteArrayView>
#include <QString>

#include <optional>

#include "storage/history.h"

// The latest record whose invoice_number, trimmed, is exactly `number` (case counts: "inv-0001"
// is not "INV-0001"). Nothing when no record has it, or when the history is missing, cannot be
// read or is not a list: a damaged history is dealt with when the next record is appended.
// A key missing from the record reads as empty text.
std::optional<HistoryRecord> find_issued_document(QByteArrayView history, const QString &number);
std::optional<HistoryRecord> find_issued_document_in_file(
    const QString &path, const QString &number);
