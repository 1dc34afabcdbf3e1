#pragma once

// Saving and deleting a saved customer. The customers file is read, changed and written back
// whole; a damaged file is kept aside first (see replace_customers_file).

#include <QDateTime>
#include <QString>

#include "model/result.h"
#include "storage/json_file.h"

struct CustomersChanged {
    Status written;
    KeptCopy kept; // kept.path is set when a damaged file was kept aside

    bool ok() const { return written.ok(); }
};

// Saves the customer under its trimmed name and phone (see save_customer_into). The name must
// not be blank.
CustomersChanged save_customer_to(const QString &customers_file, const QString &name,
    const QString &phone, const QDateTime &when);

// Removes every saved customer with this trimmed name and phone.
CustomersChanged delete_customer_from(const QString &customers_file, const QString &name,
    const QString &phone, const QDateTime &when);
