#include "storage/customers.h"

#include <algorithm>
#include <numeric>

namespace {

// Code point order over UTF-16: a plain code unit comparison would put U+10000 and above
// (surrogates, 0xD800..0xDFFF) before U+E000..U+FFFF.
int code_point_rank(char16_t unit)
{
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

CustomerRecord::CustomerRecord(Json entry)
    : entry_(std::move(entry)), name_(json_member_text(entry_, "name")),
      phone_(json_member_text(entry_, "phone"))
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
    if (!entry_.is_object())
        entry_ = Json::object();
    entry_["name"] = name.toStdString();
    entry_["phone"] = phone.toStdString();
    name_ = name;
    phone_ = phone;
}

CustomersRead read_customers(const QString &path)
{
    CustomersRead result;
    result.source = read_json_file(path);
    if (!result.source.ok())
        return result;
    Json &content = result.source.value;
    if (!content.is_array()) {
        result.wrong_shape = true;
        return result;
    }
    result.records.reserve(content.size());
    for (Json &entry : content)
        result.records.emplace_back(std::move(entry));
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
    saved.kept = keep_before_replacing(path, before.source, before.wrong_shape, when);
    if (!saved.kept.ok()) {
        saved.written.error =
            QStringLiteral("The unreadable customers file could not be kept aside: ")
            + saved.kept.error;
        return saved;
    }
    saved.written = save_customers_to_file(path, records);
    return saved;
}

std::optional<QString> customer_entry_text(const CustomerRecord &record)
{
    if (!record.is_object())
        return std::nullopt;
    const QString name = record.name().trimmed();
    if (name.isEmpty())
        return std::nullopt;
    const QString phone = record.phone().trimmed();
    return phone.isEmpty() ? name : name + QStringLiteral(" - ") + phone;
}

QString customer_search_entry_text(const CustomerRecord &record)
{
    return record.name() + QStringLiteral(" - ") + record.phone();
}

std::vector<size_t> search_customers(const CustomerList &records, const QString &search_text)
{
    const QString needle = search_text.trimmed().toLower();
    std::vector<size_t> found;
    for (size_t i = 0; i < records.size(); ++i) {
        const CustomerRecord &record = records[i];
        if (!record.is_object())
            continue;
        if (needle.isEmpty() || record.name().toLower().contains(needle)
            || record.phone().toLower().contains(needle))
            found.push_back(i);
    }
    return found;
}

void save_customer_into(CustomerList &records, const QString &name, const QString &phone)
{
    const QString lowered = name.toLower();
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
    std::vector<QString> keys;
    keys.reserve(records.size());
    for (const CustomerRecord &record : records)
        keys.push_back(record.name().toLower());
    std::vector<size_t> order(records.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return code_point_less(keys[a], keys[b]); });
    CustomerList sorted;
    sorted.reserve(records.size());
    for (size_t index : order)
        sorted.push_back(std::move(records[index]));
    records = std::move(sorted);
}

qsizetype remove_customers(CustomerList &records, const QString &name, const QString &phone)
{
    return static_cast<qsizetype>(std::erase_if(records, [&](const CustomerRecord &r) {
        return r.is_object() && r.name().trimmed() == name && r.phone().trimmed() == phone;
    }));
}
