// Counter files with arbitrary content: reading never crashes, a content that is a whole number
// hands out exactly that number and leaves the next one, and any other content is never
// overwritten (the user's number must not be lost).

#include <QString>

#include "fuzz_support.h"
#include "model/number_reading.h"
#include "storage/counter_file.h"

namespace {

const QString kInvoiceType = QStringLiteral("Invoice");

// The value of short numbers, to check the arithmetic of the digit strings.
std::optional<long long> small_value(const WholeNumberText &number)
{
    if (number.digits.size() > 18) // within a long long
        return std::nullopt;
    const long long magnitude = number.digits.toLongLong();
    return number.negative ? -magnitude : magnitude;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray content = fuzz_bytes(data, size);
    const auto current = read_counter(content);

    if (current) {
        FUZZ_CHECK(!current->digits.isEmpty());
        FUZZ_CHECK(!(current->negative && current->digits == QLatin1String("0")));
        const WholeNumberText next = next_counter(*current);
        // The file form reads back as the same number.
        FUZZ_CHECK(read_counter(counter_text(next).toLatin1()) == next);
        if (const auto before = small_value(*current); before && current->digits.size() < 18) {
            const auto after = small_value(next);
            FUZZ_CHECK(after && *after == *before + 1);
        }
        const QString number = document_number_text(QStringLiteral("INV"), *current);
        FUZZ_CHECK(number.startsWith(QLatin1String("INV-")));
        FUZZ_CHECK(number.size() >= 8);
        FUZZ_CHECK(number.endsWith(current->digits));
    }

    // The same content as the file on disk.
    const FuzzScratch &scratch = FuzzScratch::instance();
    const QString file_name = counter_file_name(document_prefix(kInvoiceType));
    scratch.put(file_name, content);
    const DocumentNumberResult drawn = draw_next_document_number(scratch.path(), kInvoiceType);
    const QByteArray after = scratch.get(file_name);
    if (current) {
        FUZZ_CHECK(drawn.ok());
        FUZZ_CHECK(drawn.number == document_number_text(QStringLiteral("INV"), *current));
        FUZZ_CHECK(after == counter_text(next_counter(*current)).toLatin1());
    } else {
        FUZZ_CHECK(!drawn.ok());
        FUZZ_CHECK(drawn.error->kind == CounterError::Kind::NotANumber);
        FUZZ_CHECK(after == content);
    }
    return 0;
}
