// Years of history and thousands of customers: building the history text, looking a number up
// in it, one search keystroke in the customer search field and one "Save Customer", each at
// full size.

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
#include "storage/history_lookup.h"
#include "support_bench.h"

namespace {

QString history_file()
{
    const QString path = bench_scratch().filePath(QStringLiteral("history/receipt_history.json"));
    write_bench_history(path);
    return path;
}

// The window with kBenchCustomers saved customers in its data folder.
std::unique_ptr<ReceiptApp> window_with_customers()
{
    auto window = bench_window();
    save_bench_customers(*window);
    return window;
}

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
BENCHMARK(BM_build_history_text)->Unit(benchmark::kMillisecond)->Iterations(20);

// The look-up before a typed number is used: the number kept from the last document is found
// first, a number never issued reads every record, and the oldest record's number is found last.
void BM_find_issued_number(benchmark::State &state, const char *number, bool issued)
{
    const QString path = history_file();
    const QString wanted = QString::fromLatin1(number);
    for (auto _ : state) {
        std::optional<HistoryRecord> found = find_issued_document_in_file(path, wanted);
        if (found.has_value() != issued)
            state.SkipWithError("unexpected look-up result");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK_CAPTURE(BM_find_issued_number, latest_record, "INV-10000", true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK_CAPTURE(BM_find_issued_number, never_issued, "INV-99999", false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);
BENCHMARK_CAPTURE(BM_find_issued_number, oldest_record, "INV-0001", true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

// Every phone starts with 080, so each keystroke lists all customers: the most work a
// keystroke can cause.
void BM_filter_customers_keystroke(benchmark::State &state)
{
    auto window = window_with_customers();
    const QString typed[] = { QStringLiteral("0"), QStringLiteral("08") };
    int i = 0;
    for (auto _ : state)
        window->customer_search_input->setText(typed[++i & 1]); // runs filter_customers
    if (window->customer_selector_input->count() != kBenchCustomers + 1)
        state.SkipWithError("the search did not list every customer");
}
BENCHMARK(BM_filter_customers_keystroke)->Unit(benchmark::kMillisecond)->Iterations(50);

// A narrowing search that lists a handful of customers.
void BM_filter_customers_narrow(benchmark::State &state)
{
    auto window = window_with_customers();
    const QString typed[] = { QStringLiteral("customer 12"), QStringLiteral("customer 123") };
    int i = 0;
    for (auto _ : state)
        window->customer_search_input->setText(typed[++i & 1]);
}
BENCHMARK(BM_filter_customers_narrow)->Unit(benchmark::kMillisecond)->Iterations(50);

// Saves an existing customer again (so the list keeps its size), then refills the selector.
void BM_save_customer(benchmark::State &state)
{
    auto window = window_with_customers();
    int i = 0;
    for (auto _ : state) {
        window->customer_name_input->setText(
            QStringLiteral("Customer %1 Okonkwo-Adebayo")
                .arg(i++ % kBenchCustomers, 4, 10, QLatin1Char('0')));
        window->customer_phone_input->clear();
        window->save_customer();
    }
    if (load_customers_from_file(window->customers_file).size() != size_t { kBenchCustomers })
        state.SkipWithError("the customer list changed size");
}
BENCHMARK(BM_save_customer)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    return run_window_benchmarks(argc, argv);
}
