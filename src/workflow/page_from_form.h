#pragma once

#include <QString>
#include <QStringList>

#include "model/receipt_form.h"
#include "render/receipt_page.h"

// Notes as page lines: split at every kind of line break, trimmed, blank lines dropped.
QStringList note_lines_of(const QString &text);

// What the page shows of a form, with the document number it goes out under: typed texts
// trimmed, the customer in name casing, the type in capitals, the filled grid rows, and the
// totals as the form last computed them (not recomputed from the rows). The payment box shows
// only when asked for and at least one of its three details is filled.
ReceiptPageData page_data_of(const ReceiptForm &form, const QString &document_number);

// The first grid problem that no page could draw: a rate or amount that reads as infinity or
// not-a-number, named by the grid row the user sees. Empty when there is none.
QString unusable_number_problem(const std::vector<ItemRow> &grid_rows);

// The same for the VAT field: a rate that reads as infinity or not-a-number. Empty when usable
// or empty.
QString unusable_vat_problem(const QString &vat_percent);
