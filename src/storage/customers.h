#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>
#include <vector>

#include "storage/json_file.h"

// What the saved-customer selector shows and carries of one customer: the name and phone as
// text, as stored (a hand-edited number shows as its digits, a missing key as empty text).
struct CustomerListing {
    QString name;
    QString phone;

    friend bool operator==(const CustomerListing &, const CustomerListing &) = default;
};
Q_DECLARE_METATYPE(CustomerListing)

// One saved customer as saved_customers.json holds it. The stored entry is kept whole, so keys
// other than `name` and `phone` (and their order) survive every save. An entry that is not an
// object is carried along in the file but never listed or matched.
class CustomerRecord {
public:
    CustomerRecord() = default;
    explicit CustomerRecord(Json entry);
    static CustomerRecord make(const QString &name, const QString &phone);

    const Json &entry() const { return entry_; }
    bool is_object() const { return entry_.is_object(); }
    const CustomerListing &listing() const { return listing_; }
    const QString &name() const { return listing_.name; }
    const QString &phone() const { return listing_.phone; }

    // Replaces the two values, keeping every other key where it was.
    void set_name_and_phone(const QString &name, const QString &phone);

private:
    Json entry_ = Json::object();
    CustomerListing listing_;
};

using CustomerList = std::vector<CustomerRecord>;

inline const QString kCustomersFileName = QStringLiteral("saved_customers.json");

// The customers file as found: its records, and what a later save must keep of it first.
struct CustomersRead {
    CustomerList records; // empty when the file is missing or cannot be used
    JsonReadResult source; // how reading went; its value has moved into `records`
    bool wrong_shape = false; // parsed, but not a list

    // The file exists and holds something that is not a list of customers.
    bool damaged() const { return source.damaged() || wrong_shape; }
};
CustomersRead read_customers(const QString &path);

// The records of the file; empty when it is missing, unreadable, not JSON or not a list.
CustomerList load_customers_from_file(const QString &path);

// The same file read for the selector only: the name and phone of every entry that is an object,
// in file order, without building the entries themselves. Every keystroke in the search field
// reads the file anew, so this is the quick way.
std::vector<CustomerListing> list_customers(const QString &path);

WriteResult save_customers_to_file(const QString &path, const CustomerList &records);

// Writes `records` over the file that `before` was read from. A damaged file's content is first
// kept beside it (see keep_damaged_file); when that fails, nothing is written.
struct CustomersSaved {
    WriteResult written;
    KeptCopy kept; // kept.path is set when a damaged file was kept

    bool ok() const { return written.ok(); }
};
CustomersSaved replace_customers_file(const QString &path, const CustomersRead &before,
    const CustomerList &records, const QDateTime &when);

// The selector text of a plain filling: "name - phone", or the name alone without a phone, both
// trimmed; nothing for a record without a name.
std::optional<QString> customer_entry_text(const CustomerListing &customer);
// The same for a full record; nothing for an entry that is not an object.
std::optional<QString> customer_entry_text(const CustomerRecord &record);

// The selector text while searching: the stored name, " - " and the stored phone, untrimmed.
QString customer_search_entry_text(const CustomerListing &customer);

// The positions of the customers whose lower-cased name or phone contains the trimmed, lower-cased
// search text, in file order. An empty search lists every record.
std::vector<size_t> search_customers(
    const std::vector<CustomerListing> &customers, const QString &search_text);
// The same over full records; entries that are not objects never match.
std::vector<size_t> search_customers(const CustomerList &records, const QString &search_text);

// Saves a customer into the list: the first record of the same name (capitals aside) whose phone
// is the same, or any phone when `phone` is empty, takes the new name and phone; otherwise a new
// record is added. The list is then ordered by name. `name` and `phone` come trimmed.
void save_customer_into(CustomerList &records, const QString &name, const QString &phone);

// Stable order by the lower-cased name, comparing character codes one after another.
void sort_customers(CustomerList &records);

// Removes every record whose trimmed name and phone equal these exactly; returns how many.
qsizetype remove_customers(CustomerList &records, const QString &name, const QString &phone);
