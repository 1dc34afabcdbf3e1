#pragma once

// The history record's keys in file order, each with the field it fills, shared by every
// reader and writer of receipt_history.json.

#include <array>
#include <string_view>

#include "storage/history.h"

struct HistoryKey {
    std::string_view name;
    QString HistoryRecord::*member;
};

inline constexpr std::array<HistoryKey, 14> kHistoryKeys = { {
    { "generated_at", &HistoryRecord::generated_at },
    { "invoice_number", &HistoryRecord::invoice_number },
    { "document_type", &HistoryRecord::document_type },
    { "template_name", &HistoryRecord::template_name },
    { "currency_name", &HistoryRecord::currency_name },
    { "currency_symbol", &HistoryRecord::currency_symbol },
    { "customer_name", &HistoryRecord::customer_name },
    { "invoice_date", &HistoryRecord::invoice_date },
    { "subtotal", &HistoryRecord::subtotal },
    { "vat_percent", &HistoryRecord::vat_percent },
    { "vat_amount", &HistoryRecord::vat_amount },
    { "gross_total", &HistoryRecord::gross_total },
    { "image_path", &HistoryRecord::image_path },
    { "pdf_path", &HistoryRecord::pdf_path },
} };
