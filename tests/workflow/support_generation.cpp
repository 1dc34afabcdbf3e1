/*
 * Builds the sample form and the scratch folders that the generation tests start from.
 */
#include "support_generation.h"

#include <QDir>

ReceiptForm filled_form()
{
    ReceiptForm form;
    form.business.business_name = QStringLiteral("  Ade Stores ");
    form.customer.name = QStringLiteral("  mary  o'neil ");
    form.header = { QStringLiteral("Invoice"), QString(), QDate(2025, 1, 30) };
    form.items.resize(8);
    // Two at 1500 make 3,000.00; 7.5 percent of that is 225.00, together 3,225.00. The rows around
    // this one stay blank.
    form.items[1] = { QStringLiteral("2"), QStringLiteral("Rice"), QStringLiteral("1500"),
        QStringLiteral("3,000.00") };
    form.totals = { QStringLiteral("7.5"), QStringLiteral("3,000.00"), QStringLiteral("225.00"),
        QStringLiteral("3,225.00"), QStringLiteral("Three Thousand") };
    form.template_name = QStringLiteral("Premium Corporate");
    form.currency_name = QStringLiteral("NGN - Nigerian Naira");
    return form;
}

ScratchPlaces::ScratchPlaces()
{
    // Only the data folder is made, so an existing output folder shows that generation created it.
    QDir().mkpath(places.data_folder);
}
