// The receipt history file with arbitrary content: viewing never crashes and says what it found;
// appending never loses a record: the new file holds every old record and then the new one, a
// file that is not a list is left as it was, and an unreadable one is kept beside the new file.

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "fuzz_support.h"
#include "storage/history.h"
#include "storage/json_file.h"

namespace {

HistoryRecord sample_record()
{
    HistoryRecord record;
    record.generated_at = QStringLiteral("2025-01-31 17:45:02");
    record.invoice_number = QStringLiteral("INV-0001");
    record.document_type = QStringLiteral("INVOICE");
    record.template_name = QStringLiteral("Classic Blue");
    record.currency_name = QStringLiteral("NGN - Nigerian Naira");
    record.currency_symbol = QStringLiteral("\u20A6");
    record.customer_name = QStringLiteral("Ada \u00C9lan");
    record.invoice_date = QStringLiteral("31/01/2025");
    record.subtotal = QStringLiteral("1,234.50");
    record.vat_percent = QStringLiteral("7.5");
    record.vat_amount = QStringLiteral("92.59");
    record.gross_total = QStringLiteral("1,327.09");
    record.image_path = QStringLiteral("/out/2025/01-Jan/receipt_20250131_174502.png");
    record.pdf_path = QStringLiteral("/out/2025/01-Jan/receipt_20250131_174502.pdf");
    return record;
}

const QDateTime kWhen(QDate(2025, 1, 31), QTime(17, 45, 2));

void check_view(const QString &path, const JsonReadResult &old)
{
    const HistoryText view = read_history_text(path);
    if (!old.ok()) {
        FUZZ_CHECK(view.status == HistoryText::Status::failed);
        FUZZ_CHECK(!view.error.isEmpty());
        return;
    }
    if (view.status == HistoryText::Status::ok) {
        FUZZ_CHECK(old.value.is_array() && !old.value.empty());
        // Fifteen lines per record, the last one a separator; values may hold line breaks.
        FUZZ_CHECK(view.text.endsWith(QString(80, u'-')));
        FUZZ_CHECK(view.text.count(QStringLiteral("\n") + QString(80, u'-'))
            >= static_cast<qsizetype>(old.value.size()));
    } else if (view.status == HistoryText::Status::empty) {
        FUZZ_CHECK(old.value.empty() || old.value == Json(""));
    } else {
        FUZZ_CHECK(view.status == HistoryText::Status::failed);
        FUZZ_CHECK(!view.error.isEmpty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzScratch &scratch = FuzzScratch::instance();
    scratch.clear();
    const QByteArray bytes = fuzz_bytes(data, size);
    const QString path = scratch.put(kHistoryFileName, bytes);
    const JsonReadResult old = parse_json_bytes(bytes);

    check_view(path, old);

    const HistoryRecord record = sample_record();
    const HistoryAppended appended = append_history_record(path, record, kWhen);
    const QByteArray after = scratch.get(kHistoryFileName);
    const Json entry = history_record_json(record);
    if (old.ok() && !old.value.is_array()) {
        FUZZ_CHECK(!appended.ok());
        FUZZ_CHECK(after == bytes);
        return 0;
    }
    FUZZ_CHECK(appended.ok());
    Json expected = old.ok() ? old.value : Json::array();
    expected.push_back(entry);
    FUZZ_CHECK(after == json_file_bytes(expected));
    if (!old.ok() && !bytes.isEmpty()) {
        FUZZ_CHECK(!appended.kept.path.isEmpty());
        QFile kept(appended.kept.path);
        FUZZ_CHECK(kept.open(QIODevice::ReadOnly) && kept.readAll() == bytes);
    } else {
        FUZZ_CHECK(appended.kept.path.isEmpty());
    }
    return 0;
}
