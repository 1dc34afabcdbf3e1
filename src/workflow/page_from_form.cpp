/*
 * Turns a filled form into the plain values that a page is drawn from, and words a message for
 * numbers that no page could show. The form is only read; texts are trimmed and the stored totals
 * are parsed from their text. The two problem functions return an empty string when nothing is
 * wrong. page_data_of does not call them and passes on whatever parse_float gives, so a caller
 * that needs finite numbers has to run both checks itself.
 */
#include "workflow/page_from_form.h"

#include <QRegularExpression>

#include <cmath>

#include "model/casing.h"
#include "model/currency.h"
#include "model/number_reading.h"
#include "model/totals.h"

QStringList note_lines_of(const QString &text)
{
    // The pair is tried before its single characters, so "a\r\nb" splits into two parts and not
    // into three with an empty one between. Being static, the pattern is built once and then
    // shared by later calls.
    static const QRegularExpression line_break(
        QStringLiteral("\r\n|[\n\r\v\f\x1c\x1d\x1e\u0085\u2028\u2029]"));
    QStringList lines;
    for (const QString &line : text.split(line_break)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines;
}

ReceiptPageData page_data_of(const ReceiptForm &form, const QString &document_number)
{
    ReceiptPageData page;
    const BusinessDetails &business = form.business;
    page.business_name = business.business_name.trimmed();
    page.tagline = business.tagline.trimmed();
    page.address = business.address.trimmed();
    page.email = business.email.trimmed();
    page.phone = business.phone.trimmed();
    page.tin = business.tin.trimmed();
    page.cac_number = business.cac_number.trimmed();
    page.website = business.website.trimmed();
    page.business_header_line = business.business_header_line.trimmed();
    page.logo_path = form.logo_path;
    page.style = get_template_style(form.template_name.trimmed());

    const QString currency_name = form.currency_name.trimmed();
    const CurrencyInfo &currency = currency_info_for(currency_name);
    page.currency_symbol = currency.symbol;
    page.minor_symbol = currency.minor_symbol;

    page.document_type = form.header.document_type.trimmed().toUpper();
    page.customer_name = normalize_name_case(form.customer.name);
    page.document_number = document_number;
    // Day and month keep their leading zero: 5 March 2025 gives "05", "03" and "2025". An invalid
    // date gives three empty strings.
    page.day = form.header.date.toString(QStringLiteral("dd"));
    page.month = form.header.date.toString(QStringLiteral("MM"));
    page.year = form.header.date.toString(QStringLiteral("yyyy"));

    page.items = filled_rows(form.items);
    page.note_lines = note_lines_of(form.notes);

    page.subtotal = parse_float(form.totals.subtotal);
    page.vat_amount = parse_float(form.totals.vat_amount);
    page.gross_total = parse_float(form.totals.gross_total);
    page.vat_percent = parse_float(form.totals.vat_percent);

    page.account_name = form.payment.account_name.trimmed();
    page.account_number = form.payment.account_number.trimmed();
    page.bank_name = form.payment.bank_name.trimmed();
    // The trimmed values are tested, so details made of spaces alone count as empty and keep the
    // box hidden even when it is asked for.
    page.show_payment_details = form.payment.show
        && !(page.account_name.isEmpty() && page.account_number.isEmpty()
            && page.bank_name.isEmpty());
    page.amount_in_words = form.totals.amount_in_words.trimmed();
    return page;
}

QString unusable_number_problem(const std::vector<ItemRow> &grid_rows)
{
    for (size_t row = 0; row < grid_rows.size(); ++row) {
        const struct {
            const QString &text;
            const char *name;
        } checked[] = { { grid_rows[row].rate, "rate" }, { grid_rows[row].amount, "amount" } };
        for (const auto &cell : checked) {
            if (!cell.text.isEmpty() && !std::isfinite(parse_float(cell.text))) {
                // The row index starts at 0, so the first row is reported as row 1. The cell's
                // text is put in last, because a "%1" or "%2" typed into it would otherwise be
                // taken for a placeholder.
                return QStringLiteral("The %1 in row %2 of the item table (%3) is not a usable "
                                      "number.\nPlease correct it and generate the receipt again.")
                    .arg(QLatin1String(cell.name))
                    .arg(row + 1)
                    .arg(cell.text);
            }
        }
    }
    return {};
}

QString unusable_vat_problem(const QString &vat_percent)
{
    const QString vat = vat_percent.trimmed();
    // An empty field passes before it is parsed.
    if (vat.isEmpty() || std::isfinite(parse_float(vat)))
        return {};
    return QStringLiteral("The VAT % (%1) is not a usable number.\nPlease correct it and "
                          "generate the receipt again.")
        .arg(vat);
}
