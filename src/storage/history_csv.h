#pragma once

#include <QByteArray>
#include <QStringList>

#include "model/result.h"
#include "storage/json_file.h"

// The receipt history as a spreadsheet file for the accountant: one row per record, in the
// history dialog's order (newest first, numbered from 1), under a header row of fifteen
// columns: "Receipt" (the record's number), "Generated At", "Document Type", "Template",
// "Currency", "Currency Symbol", "Document No", "Customer Name", "Invoice Date", "Subtotal",
// "VAT %", "VAT Amount", "Gross Total", "PNG Path", "PDF Path". A key missing from a record
// gives the dialog's value for it ("-", "0.00", ...; the symbol "₦"). The amounts stand apart
// from the symbol, so that a spreadsheet can add them up.
//
// The bytes are UTF-8 with a byte order mark and "\r\n" after every row, which is what
// spreadsheet programs open without asking; a field holding a comma, a double quote, a line
// break or a leading or trailing blank is quoted, its quotes doubled (RFC 4180). A field that
// begins with "=", "+", "-", "@", a tab or a carriage return would be run as a formula by
// spreadsheet programs, so it is written with an apostrophe before it ("'=SUM(A1)"), which
// they show as plain text. Signed numbers ("-2.50") and a lone "-" are not formulas and are
// written as they are.

// The header row's texts.
QStringList history_csv_columns();

// The CSV of a parsed history: a list of record objects. Other content gives the reason
// (the same cases the history dialog refuses).
Result<QByteArray> history_csv_from_json(const Json &history);

// One field as written: guarded against formulas and quoted when it needs to be.
QByteArray csv_field(const QString &text);
