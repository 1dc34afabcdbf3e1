/*
 * Turns a parsed history into CSV bytes: the whole list is checked first, then rows are appended
 * to one buffer. A single column table drives both the header and the lookup of values, so the two
 * stay in step. Each cell, header texts included, goes through csv_field, which guards against
 * formulas first and quotes afterwards.
 */
#include "storage/history_csv.h"

#include <QRegularExpression>

namespace {

// The record's values in column order after the number, with the dialog's values for a
// missing key.
struct Column {
    const char *header;
    const char *key;
    const char *missing;
};
// The order here is the column order of the output and differs from the key order of the history
// file. The record number has no entry, so both users of the table put it in front themselves.
constexpr Column kColumns[] = {
    { "Generated At", "generated_at", "-" },
    { "Document Type", "document_type", "-" },
    { "Template", "template_name", "-" },
    { "Currency", "currency_name", "NGN - Nigerian Naira" },
    { "Currency Symbol", "currency_symbol", "\u20a6" },
    { "Document No", "invoice_number", "-" },
    { "Customer Name", "customer_name", "-" },
    { "Invoice Date", "invoice_date", "-" },
    { "Subtotal", "subtotal", "0.00" },
    { "VAT %", "vat_percent", "0" },
    { "VAT Amount", "vat_amount", "0.00" },
    { "Gross Total", "gross_total", "0.00" },
    { "PNG Path", "image_path", "-" },
    { "PDF Path", "pdf_path", "-" },
};

constexpr char kRowEnd[] = "\r\n";

void append_row(QByteArray &out, const QStringList &fields)
{
    for (qsizetype k = 0; k < fields.size(); ++k) {
        if (k > 0)
            out += ',';
        out += csv_field(fields[k]);
    }
    out += kRowEnd;
}

} // namespace

QStringList history_csv_columns()
{
    QStringList columns { QStringLiteral("Receipt") };
    for (const Column &column : kColumns)
        columns << QString::fromUtf8(column.header);
    return columns;
}

QByteArray csv_field(const QString &text)
{
    QString field = text;
    static const QString formula_starts = QStringLiteral("=+-@\t\r");
    // A signed number ("-2.50", "+1,500") or a lone dash (a missing value) is no formula and
    // stays as it is, so that amounts still add up.
    static const QRegularExpression plain_number(
        QStringLiteral("^(-|[+-]?(\\d[\\d,]*(\\.\\d*)?|\\.\\d+))$"));
    // The guard has to come before the quoting, so that the apostrophe lands inside the quotes:
    // =A1,B1 becomes "'=A1,B1".
    if (!field.isEmpty() && formula_starts.contains(field.front())
        && !plain_number.match(field).hasMatch())
        field.prepend(QLatin1Char('\''));
    const bool quoted = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"'))
        || field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r'))
        || (!field.isEmpty() && (field.front().isSpace() || field.back().isSpace()));
    if (!quoted)
        return field.toUtf8();
    // Doubling comes before the outer quotes are added, or those would be doubled too: 5" pipe
    // becomes "5"" pipe".
    field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + field.toUtf8() + '"';
}

Result<QByteArray> history_csv_from_json(const Json &history)
{
    if (!history.is_array()) {
        return Failure { QStringLiteral("The history holds %1 instead of a list of records.")
                             .arg(json_kind_text(history)) };
    }
    // Checking everything before writing means a failure never leaves partial output. The number
    // in the message counts in file order from 1, so it is not the row number: of three records,
    // the third in the file becomes row 1.
    for (std::size_t i = 0; i < history.size(); ++i) {
        if (!history[i].is_object()) {
            return Failure { QStringLiteral("Record %1 of the history is %2, not an object.")
                                 .arg(i + 1)
                                 .arg(json_kind_text(history[i])) };
        }
    }
    QByteArray out("\xEF\xBB\xBF");
    append_row(out, history_csv_columns());
    qsizetype number = 0;
    for (auto record = history.rbegin(); record != history.rend(); ++record) {
        QStringList fields { QString::number(++number) };
        for (const Column &column : kColumns)
            fields << json_member_text(*record, column.key, QString::fromUtf8(column.missing));
        append_row(out, fields);
    }
    return out;
}
