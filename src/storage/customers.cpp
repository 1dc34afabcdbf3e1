/*
 * Reads, searches, edits and writes the customer list, a JSON array with one entry per customer.
 * Each CustomerRecord keeps its JSON entry beside a listing of the name and phone, so a search
 * need not look into the JSON again and the entry's other members go back to the file with it.
 * Entries that are not objects stay in the list as records, but searches, matches and removals
 * pass them over. list_customers is the shorter way for a caller that needs names and phones but
 * no records to edit.
 */
#include "storage/customers.h"

#include <algorithm>
#include <numeric>

#include "storage/json_reader.h"

namespace {

// Code point order over UTF-16: a plain code unit comparison would put U+10000 and above
// (surrogates, 0xD800..0xDFFF) before U+E000..U+FFFF.
int code_point_rank(char16_t unit)
{
    // The two ranges trade places: U+E000..U+FFFF moves down to 0xD800..0xF7FF, and the surrogates
    // move up to 0xF800..0xFFFF. No two units share a rank.
    if (unit >= 0xE000)
        return unit - 0x800;
    if (unit >= 0xD800)
        return unit + 0x2000;
    return unit;
}

bool code_point_less(const QString &a, const QString &b)
{
    return std::lexicographical_compare(
        a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](QChar x, QChar y) {
            return code_point_rank(x.unicode()) < code_point_rank(y.unicode());
        });
}

} // namespace

// The listing is read from the member entry_, since the parameter has been moved from by then;
// entry_ must be initialised first.
CustomerRecord::CustomerRecord(Json entry)
    : entry_(std::move(entry))
    , listing_ { json_member_text(entry_, "name"), json_member_text(entry_, "phone") }
{
}

CustomerRecord CustomerRecord::make(const QString &name, const QString &phone)
{
    Json entry = Json::object();
    entry["name"] = name.toStdString();
    entry["phone"] = phone.toStdString();
    return CustomerRecord(std::move(entry));
}

void CustomerRecord::set_name_and_phone(const QString &name, const QString &phone)
{
    // An object keeps its other members; anything else cannot hold named ones and is replaced.
    if (!entry_.is_object())
        entry_ = Json::object();
    entry_["name"] = name.toStdString();
    entry_["phone"] = phone.toStdString();
    // The listing is a copy of what the entry says, so both must change together.
    listing_ = { name, phone };
}

CustomersRead read_customers(const QString &path)
{
    CustomersRead result;
    result.source = read_json_file(path);
    if (!result.source.ok())
        return result;
    Json &content = result.source.value;
    if (!content.is_array()) {
        // The content stays in source here, and the flag tells replace_customers_file that it was
        // JSON of another shape.
        result.wrong_shape = true;
        return result;
    }
    result.records.reserve(content.size());
    for (Json &entry : content)
        result.records.emplace_back(std::move(entry));
    // The entries have been moved out, so the array left behind holds nothing of use; the rest of
    // source stays for replace_customers_file.
    content = Json();
    return result;
}

CustomerList load_customers_from_file(const QString &path)
{
    return read_customers(path).records;
}

WriteResult save_customers_to_file(const QString &path, const CustomerList &records)
{
    Json array = Json::array();
    array.get_ref<Json::array_t &>().reserve(records.size());
    for (const CustomerRecord &record : records)
        array.push_back(record.entry());
    return write_json_file(path, array);
}

CustomersSaved replace_customers_file(const QString &path, const CustomersRead &before,
    const CustomerList &records, const QDateTime &when)
{
    CustomersSaved saved;
    // Must come before the write: once the new list is in place, the old content could no longer
    // be kept. If keeping it fails, nothing is written.
    saved.kept = keep_before_replacing(path, before.source, before.wrong_shape, when);
    if (!saved.kept.ok()) {
        saved.written.error
            = QStringLiteral("The unreadable customers file could not be kept aside: ")
            + saved.kept.error;
        return saved;
    }
    saved.written = save_customers_to_file(path, records);
    return saved;
}

std::vector<CustomerListing> list_customers(const QString &path)
{
    std::vector<CustomerListing> customers;
    const FileBytes file = read_file_bytes(path);
    if (!file.read)
        return customers;
    JsonReader reader;
    const std::optional<JsonElement> root = reader.read(file.bytes);
    if (!root) {
        // What the quick reading refuses may still be JSON (an integer beyond 64 bits, say).
        for (const CustomerRecord &record : load_customers_from_file(path)) {
            // Entries that are not objects are dropped, as in the quick path below, so both paths
            // list the same kind of entry.
            if (record.is_object())
                customers.push_back(record.listing());
        }
        return customers;
    }
    if (!root->is_array())
        return customers;
    const simdjson::dom::array entries = as_array(*root);
    customers.reserve(entries.size());
    for (const JsonElement entry : entries) {
        if (!entry.is_object())
            continue;
        const simdjson::dom::object fields = as_object(entry);
        const std::optional<JsonElement> name = last_member(fields, "name");
        const std::optional<JsonElement> phone = last_member(fields, "phone");
        customers.push_back({ name ? json_element_text(*name) : QString(),
            phone ? json_element_text(*phone) : QString() });
    }
    return customers;
}

// A customer whose name is blank gets no entry. "Ada" with " 0801 " gives "Ada - 0801", and with a
// blank phone just "Ada".
std::optional<QString> customer_entry_text(const CustomerListing &customer)
{
    const QString name = customer.name.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    const QString phone = customer.phone.trimmed();
    return phone.isEmpty() ? name : name + QStringLiteral(" - ") + phone;
}

std::optional<QString> customer_entry_text(const CustomerRecord &record)
{
    return record.is_object() ? customer_entry_text(record.listing()) : std::nullopt;
}

QString customer_search_entry_text(const CustomerListing &customer)
{
    // Nothing is trimmed or left out, unlike in customer_entry_text: an empty phone still gives
    // "Ada - ".
    return customer.name + QStringLiteral(" - ") + customer.phone;
}

namespace {

char16_t ascii_lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// text.toLower().contains(lowered), without a lowered copy of each name and phone, which cost
// most of a keystroke over thousands of customers. Text with any non-ASCII character goes the
// long way, since lowering it may change its length or make ASCII of it (the Kelvin sign).
bool lowered_contains(const QString &text, const QString &lowered)
{
    const char16_t *hay = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (hay[i] >= 0x80)
            return text.toLower().contains(lowered);
    }
    const char16_t *needle = reinterpret_cast<const char16_t *>(lowered.constData());
    const qsizetype length = lowered.size();
    // A needle longer than the text never enters the loop, and the bound also keeps start + k
    // inside the text. For "Ada" and "da", start 0 fails at once and start 1 matches both letters.
    for (qsizetype start = 0; start + length <= size; ++start) {
        qsizetype k = 0;
        while (k < length && ascii_lower(hay[start + k]) == needle[k])
            ++k;
        if (k == length)
            return true;
    }
    return false;
}

} // namespace

std::vector<size_t> search_customers(
    const std::vector<CustomerListing> &customers, const QString &search_text)
{
    // Lowered once here because lowered_contains expects it so. A search of nothing but blanks
    // becomes empty and finds every customer.
    const QString needle = search_text.trimmed().toLower();
    std::vector<size_t> found;
    for (size_t i = 0; i < customers.size(); ++i) {
        const CustomerListing &customer = customers[i];
        if (needle.isEmpty() || lowered_contains(customer.name, needle)
            || lowered_contains(customer.phone, needle))
            found.push_back(i);
    }
    return found;
}

std::vector<size_t> search_customers(const CustomerList &records, const QString &search_text)
{
    std::vector<CustomerListing> customers;
    std::vector<size_t> positions;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].is_object()) {
            customers.push_back(records[i].listing());
            // Remembers where each listed record stands in the full list. With an object, a number
            // and an object, positions is {0, 2}, so a hit at 1 among the listings becomes record
            // 2.
            positions.push_back(i);
        }
    }
    std::vector<size_t> found = search_customers(customers, search_text);
    for (size_t &index : found)
        index = positions[index];
    return found;
}

void save_customer_into(CustomerList &records, const QString &name, const QString &phone)
{
    const QString lowered = name.toLower();
    // Only the stored side is trimmed, so a name or phone passed with blanks at its ends matches
    // nothing. Capitals of the name do not count. With an empty phone, the first record of that
    // name is taken.
    const auto match = std::find_if(records.begin(), records.end(), [&](const CustomerRecord &r) {
        return r.is_object() && r.name().trimmed().toLower() == lowered
            && (phone.isEmpty() || r.phone().trimmed() == phone);
    });
    if (match != records.end())
        match->set_name_and_phone(name, phone);
    else
        records.push_back(CustomerRecord::make(name, phone));
    sort_customers(records);
}

void sort_customers(CustomerList &records)
{
    // Lowered once per record instead of at each comparison. The sort moves indices only, so
    // keys[a] keeps belonging to records[a] throughout.
    std::vector<QString> keys;
    keys.reserve(records.size());
    for (const CustomerRecord &record : records)
        keys.push_back(record.name().toLower());
    std::vector<size_t> order(records.size());
    std::iota(order.begin(), order.end(), size_t { 0 });
    // Stable, so names that differ only in capitals keep their order: "bo", "Ada", "ada" gives the
    // order 1, 2, 0.
    std::stable_sort(order.begin(), order.end(),
        [&](size_t a, size_t b) { return code_point_less(keys[a], keys[b]); });
    CustomerList sorted;
    sorted.reserve(records.size());
    // Each index occurs once in order, so no record is moved from twice.
    for (size_t index : order)
        sorted.push_back(std::move(records[index]));
    records = std::move(sorted);
}

qsizetype remove_customers(CustomerList &records, const QString &name, const QString &phone)
{
    // Removes every match, duplicates included, and returns how many went. Capitals count here,
    // unlike in save_customer_into, and an empty phone matches only records whose phone is blank.
    return static_cast<qsizetype>(std::erase_if(records, [&](const CustomerRecord &r) {
        return r.is_object() && r.name().trimmed() == name && r.phone().trimmed() == phone;
    }));
}
