// Years of history and thousands of customers: one append, building the history text, one
// search keystroke in the customer search field and one "Save Customer", each at full size.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include "app/receipt_app.h"
#include "storage/customers.h"
#include "storage/history.h"
#include "support_window.h"

namespace {

constexpr int kHistoryRecords = 10000;
constexpr int kCustomers = 5000;

// Every benchmark works below this folder, which also serves as HOME for the window.
QTemporaryDir &scratch()
{
    return bench_scratch();
}

HistoryRecord sample_record(int i)
{
    const QString stamp = QStringLiteral("20250131_%1").arg(100000 + i % 100000);
    const QString folder
        = QStringLiteral("/home/adaeze/.local/share/Norvale/Ledgerine/output/2025/01-Jan/");
    return { QStringLiteral("2025-01-31 17:45:02"),
        QStringLiteral("INV-%1").arg(i + 1, 4, 10, QLatin1Char('0')), QStringLiteral("INVOICE"),
        QStringLiteral("Classic Blue"), QStringLiteral("NGN - Nigerian Naira"),
        QStringLiteral("\u20a6"), QStringLiteral("Adaeze Okafor Enterprises %1").arg(i % 700),
        QStringLiteral("31/01/2025"), QStringLiteral("1,234,567.50"), QStringLiteral("7.5"),
        QStringLiteral("92,592.56"), QStringLiteral("1,327,160.06"),
        folder + QStringLiteral("receipt_") + stamp + QStringLiteral(".png"),
        folder + QStringLiteral("receipt_") + stamp + QStringLiteral(".pdf") };
}

QString history_file()
{
    const QString path = scratch().filePath(QStringLiteral("history/receipt_history.json"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    Json list = Json::array();
    for (int i = 0; i < kHistoryRecords; ++i)
        list.push_back(history_record_json(sample_record(i)));
    write_json_file(path, list);
    return path;
}

// The window with kCustomers saved customers in its data folder.
std::unique_ptr<ReceiptApp> window_with_customers()
{
    auto window = std::make_unique<ReceiptApp>(
        PlatformSeams { std::make_shared<SilentPrompter>(), nullptr, nullptr });
    CustomerList customers;
    for (int i = 0; i < kCustomers; ++i)
        customers.push_back(CustomerRecord::make(
            QStringLiteral("Customer %1 Okonkwo-Adebayo").arg(i, 4, 10, QLatin1Char('0')),
            QStringLiteral("080%1").arg(30000000 + i * 7)));
    sort_customers(customers);
    save_customers_to_file(window->customers_file, customers);
    window->load_customers_into_dropdown();
    return window;
}

void BM_append_history_record(benchmark::State &state)
{
    const QString path = history_file();
    int i = kHistoryRecords;
    for (auto _ : state) {
        const HistoryAppended appended = append_history_record(path, sample_record(i++));
        if (!appended.ok())
            state.SkipWithError(appended.error.toUtf8().constData());
    }
    state.counters["records"] = i;
}
BENCHMARK(BM_append_history_record)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(3);

void BM_build_history_text(benchmark::State &state)
{
    const QString path = history_file();
    for (auto _ : state) {
        HistoryText text = read_history_text(path);
        if (!text.ok())
            state.SkipWithError("no history text");
        benchmark::DoNotOptimize(text.text.data());
    }
}
BENCHMARK(BM_build_history_text)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

// Every phone starts with 080, so each keystroke lists all customers: the most work a
// keystroke can cause.
void BM_filter_customers_keystroke(benchmark::State &state)
{
    auto window = window_with_customers();
    const QString typed[] = { QStringLiteral("0"), QStringLiteral("08") };
    int i = 0;
    for (auto _ : state)
        window->customer_search_input->setText(typed[++i & 1]); // runs filter_customers
    if (window->customer_selector_input->count() != kCustomers + 1)
        state.SkipWithError("the search did not list every customer");
}
BENCHMARK(BM_filter_customers_keystroke)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Repetitions(3);

// A narrowing search that lists a handful of customers.
void BM_filter_customers_narrow(benchmark::State &state)
{
    auto window = window_with_customers();
    const QString typed[] = { QStringLiteral("customer 12"), QStringLiteral("customer 123") };
    int i = 0;
    for (auto _ : state)
        window->customer_search_input->setText(typed[++i & 1]);
}
BENCHMARK(BM_filter_customers_narrow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Repetitions(3);

// Saves an existing customer again (so the list keeps its size), then refills the selector.
void BM_save_customer(benchmark::State &state)
{
    auto window = window_with_customers();
    int i = 0;
    for (auto _ : state) {
        window->customer_name_input->setText(QStringLiteral("Customer %1 Okonkwo-Adebayo")
                                                 .arg(i++ % kCustomers, 4, 10, QLatin1Char('0')));
        window->customer_phone_input->clear();
        window->save_customer();
    }
    if (load_customers_from_file(window->customers_file).size() != size_t { kCustomers })
        state.SkipWithError("the customer list changed size");
}
BENCHMARK(BM_save_customer)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    return run_window_benchmarks(argc, argv);
}
