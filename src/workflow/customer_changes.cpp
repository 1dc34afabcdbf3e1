/*
 * Both changes run through one template that reads the list, applies the caller's change in memory
 * and writes the result back. They differ only in the change they pass in.
 */
#include "workflow/customer_changes.h"

#include "storage/customers.h"

namespace {

template <typename Change>
CustomersChanged rewrite_customers(const QString &path, const QDateTime &when, Change change)
{
    CustomersRead before = read_customers(path);
    // Only the records are moved out; the rest of `before` still goes to replace_customers_file
    // below.
    CustomerList records = std::move(before.records);
    change(records);
    const CustomersSaved saved = replace_customers_file(path, before, records, when);
    if (!saved.ok())
        return { Failure { saved.written.error }, {} };
    return { {}, saved.kept };
}

} // namespace

CustomersChanged save_customer_to(
    const QString &customers_file, const QString &name, const QString &phone, const QDateTime &when)
{
    return rewrite_customers(customers_file, when, [&](CustomerList &records) {
        save_customer_into(records, name.trimmed(), phone.trimmed());
    });
}

CustomersChanged delete_customer_from(
    const QString &customers_file, const QString &name, const QString &phone, const QDateTime &when)
{
    // Trimmed as in save_customer_to, so that the same typed name and phone address the same
    // record.
    return rewrite_customers(customers_file, when,
        [&](CustomerList &records) { remove_customers(records, name.trimmed(), phone.trimmed()); });
}
