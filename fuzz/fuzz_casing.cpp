// Name casing and item casing on arbitrary UTF-8: both tidy the blanks, never change the number of
// words, and on ASCII text applying a rule twice changes nothing more.

#include <QString>
#include <QStringList>

#include "fuzz_support.h"
#include "model/casing.h"

namespace {

bool is_ascii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return false;
    }
    return true;
}

void check_tidy(const QString &input, const QString &output)
{
    const QString tidy = input.simplified();
    FUZZ_CHECK(output == output.simplified());
    FUZZ_CHECK(output.isEmpty() == tidy.isEmpty());
    if (!tidy.isEmpty())
        FUZZ_CHECK(output.count(u' ') == tidy.count(u' '));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzz_text(data, size);

    const QString name = normalize_name_case(text);
    check_tidy(text, name);
    // Name casing maps every character to one, except a dotted capital I after a letter, whose
    // full lower case is two (i and a combining dot above).
    const QString tidy = text.simplified();
    const qsizetype lowered_dotted_i = tidy.count(QChar(0x0130)) - name.count(QChar(0x0130));
    FUZZ_CHECK(lowered_dotted_i >= 0);
    FUZZ_CHECK(name.toUcs4().size() == tidy.toUcs4().size() + lowered_dotted_i);

    const QString item = normalize_item_case(text);
    check_tidy(text, item);

    if (is_ascii(text)) {
        FUZZ_CHECK(normalize_name_case(name) == name);
        FUZZ_CHECK(normalize_item_case(item) == item);
        // Case apart, both are the tidied text.
        FUZZ_CHECK(name.compare(text.simplified(), Qt::CaseInsensitive) == 0);
        FUZZ_CHECK(item.compare(text.simplified(), Qt::CaseInsensitive) == 0);
    }
    return 0;
}
