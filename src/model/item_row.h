#pragma once

#include <QString>

// One filled row of the item grid: the four cell texts, each trimmed.
struct ItemRow {
    QString qty;
    QString desc;
    QString rate;
    QString amount;

    friend bool operator==(const ItemRow &, const ItemRow &) = default;
};
