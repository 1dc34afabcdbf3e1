/*
 * Row amounts are computed from cell texts and written as text, and the totals are read back from
 * texts, so rounding done in a row carries into the subtotal.
 */
#include "model/totals.h"

#include "model/money_text.h"
#include "model/number_reading.h"

QString row_amount_text(const QString &qty_text, const QString &rate_text)
{
    const QString qty = qty_text.trimmed();
    const QString rate = rate_text.trimmed();
    if (qty.isEmpty() || rate.isEmpty())
        return {};
    return format_currency(parse_float(qty) * parse_float(rate));
}

Totals compute_totals(std::span<const QString> amount_texts, const QString &vat_percent_text)
{
    Totals totals;
    for (const QString &text : amount_texts) {
        if (!text.trimmed().isEmpty())
            totals.subtotal += parse_float(text);
    }
    const double vat_rate = parse_float(vat_percent_text);
    // A subtotal of 200 at 20 percent gives 200 x 0.2 = 40 and a gross total of 240.
    totals.vat_amount = totals.subtotal * (vat_rate / 100.0);
    totals.gross_total = totals.subtotal + totals.vat_amount;
    return totals;
}

bool is_filled(const ItemRow &row)
{
    // The texts are tested untrimmed, so a cell of spaces counts as filled unless make_item_row
    // trimmed it first.
    return !row.qty.isEmpty() || !row.desc.isEmpty() || !row.rate.isEmpty()
        || !row.amount.isEmpty();
}

std::vector<ItemRow> filled_rows(std::span<const ItemRow> rows)
{
    std::vector<ItemRow> filled;
    for (const ItemRow &row : rows) {
        if (is_filled(row))
            filled.push_back(row);
    }
    return filled;
}

ItemRow make_item_row(
    const QString &qty, const QString &desc, const QString &rate, const QString &amount)
{
    return { qty.trimmed(), desc.trimmed(), rate.trimmed(), amount.trimmed() };
}
