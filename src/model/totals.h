#pragma once

#include <QString>

#include <span>
#include <vector>

#include "model/item_row.h"

// A row's amount cell text from its quantity and rate texts: the money text of quantity x rate
// when both are non-empty after trimming (an unreadable one counts as 0, giving 0.00), else empty.
QString row_amount_text(const QString &qty_text, const QString &rate_text);

struct Totals {
    double subtotal = 0.0;
    double vat_amount = 0.0;
    double gross_total = 0.0;
};

// The totals of the grid from its amount cell texts (a missing cell is the empty text) and the VAT
// field's text in percent. The subtotal adds the amounts as the grid shows them; the VAT amount is
// subtotal x (rate / 100) in that order and the gross total subtotal + VAT, both from unrounded
// doubles, rounded only when written.
Totals compute_totals(std::span<const QString> amount_texts, const QString &vat_percent_text);

// A grid row worth handing to the page: at least one of its four texts is non-empty.
bool is_filled(const ItemRow &row);

// The filled rows among the grid's, in grid order.
std::vector<ItemRow> filled_rows(std::span<const ItemRow> rows);

// The row of the four cell texts, each trimmed.
ItemRow make_item_row(
    const QString &qty, const QString &desc, const QString &rate, const QString &amount);
