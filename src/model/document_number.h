#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "model/number_reading.h"

// The four document types in the selector's order, "Invoice" first.
QStringList document_types();

// The prefix of a document type ("Invoice" gives "INV"); any type not in the table gives "DOC".
// Surrounding whitespace of the type is ignored.
QString document_prefix(const QString &document_type);

// The counter file's name for a prefix: "INV" gives "inv_counter.txt".
QString counter_file_name(const QString &prefix);

// A counter file's content read leniently: surrounding whitespace (the line end too) trimmed, an
// optional sign, digits with leading zeros and single "_" between digits. A UTF-8 byte order
// mark, as some editors write, is skipped. Empty when the content is not such a whole number.
std::optional<WholeNumberText> read_counter(const QByteArray &content);

// The number plus one, as plain decimal without leading zeros (no limit on its size).
WholeNumberText next_counter(const WholeNumberText &current);

// The counter as it is written into its file: "-" for a negative number, then the digits.
QString counter_text(const WholeNumberText &number);

// The document number: prefix, "-" and the number with at least four places, filled with zeros
// after the sign, which counts toward the four (INV-0001, SAL-12345, INV--003).
QString document_number_text(const QString &prefix, const WholeNumberText &number);
