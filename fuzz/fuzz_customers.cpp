// The saved customers file with arbitrary content: reading, listing and searching never crash;
// saving a customer over it keeps every record it could read (and any other keys they carry),
// keeps a file it could not use beside the new one, and writes a list that reads back as written.

#include <QDateTime>
#include <QFile>

#include "fuzz_support.h"
#include "storage/customers.h"
#include "storage/json_file.h"

namespace {

const QDateTime kWhen(QDate(2025, 1, 31), QTime(17, 45, 2));

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzScratch &scratch = FuzzScratch::instance();
    scratch.clear();
    FuzzInput input(data, size);
    const int needle_length = input.in_range(0, 4);
    QByteArray needle_bytes;
    for (int i = 0; i < needle_length; ++i)
        needle_bytes += static_cast<char>(input.byte());
    const QByteArray bytes = input.rest();
    const QString path = scratch.put(kCustomersFileName, bytes);

    const CustomersRead before = read_customers(path);
    const JsonReadResult parsed = parse_json_bytes(bytes);
    FUZZ_CHECK(before.damaged() == !(parsed.ok() && parsed.value.is_array()));
    FUZZ_CHECK(before.records.size() == (before.damaged() ? 0 : parsed.value.size()));

    // The selector's quick reading lists exactly the records that the full reading gives.
    std::vector<CustomerListing> listed;
    for (const CustomerRecord &record : before.records) {
        if (const auto text = customer_entry_text(record)) {
            FUZZ_CHECK(!text->isEmpty());
            FUZZ_CHECK(*text == text->trimmed());
        }
        if (record.is_object()) {
            listed.push_back(record.listing());
            (void)customer_search_entry_text(record.listing());
        }
    }
    FUZZ_CHECK(list_customers(path) == listed);
    const QString needle = QString::fromUtf8(needle_bytes);
    for (size_t index : search_customers(before.records, needle))
        FUZZ_CHECK(index < before.records.size() && before.records[index].is_object());

    CustomerList records = before.records;
    const QString name = QStringLiteral("Ada Obi");
    const QString phone = QStringLiteral("111");
    save_customer_into(records, name, phone);
    FUZZ_CHECK(
        records.size() == before.records.size() || records.size() == before.records.size() + 1);

    const CustomersSaved saved = replace_customers_file(path, before, records, kWhen);
    FUZZ_CHECK(saved.ok());
    if (before.damaged() && !bytes.isEmpty()) {
        FUZZ_CHECK(!saved.kept.path.isEmpty());
        QFile kept(saved.kept.path);
        FUZZ_CHECK(kept.open(QIODevice::ReadOnly) && kept.readAll() == bytes);
    }

    const CustomersRead again = read_customers(path);
    FUZZ_CHECK(!again.damaged());
    FUZZ_CHECK(again.records.size() == records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        FUZZ_CHECK(again.records[i].entry() == records[i].entry());
        FUZZ_CHECK(again.records[i].name() == records[i].name());
        FUZZ_CHECK(again.records[i].phone() == records[i].phone());
    }

    const qsizetype removed = remove_customers(records, name, phone);
    FUZZ_CHECK(removed >= 1);
    return 0;
}
