/*
 * Times the work behind one committed edit in the items grid at three depths: the edit through the
 * table's widgets, the totals update called directly, and the sums and texts with no widget at
 * all. The first two share one filled window, which main builds once QApplication exists and
 * passes by reference, so they are registered there and not by macro.
 */
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <array>
#include <functional>
#include <memory>

#include "app/receipt_app.h"
#include "model/amount_words.h"
#include "model/money_text.h"
#include "model/totals.h"
#include "support_bench.h"

namespace {

// A window with all eight rows filled, built in a temporary HOME and working folder so the
// benchmark never touches the real user's data folder.
class FilledWindow {
public:
    FilledWindow()
    {
        // The folders are redirected before the window is constructed; a window built first could
        // already have picked up the real ones.
        qputenv("HOME", QFile::encodeName(home_.path()));
        qputenv("LOCALAPPDATA", QFile::encodeName(home_.path()));
        QDir::setCurrent(work_.path());
        app = std::make_unique<ReceiptApp>();
        app->vat_percent_input->setText(QStringLiteral("7.5"));
        for (int row = 0; row < 8; ++row) {
            set_cell(row, 0, QString::number(row + 2));
            set_cell(row, 1, QStringLiteral("Item number %1").arg(row + 1));
            // Both markers take the same digit, so the rates run from 1,11.75 in the first row to
            // 1,88.75 in the last.
            set_cell(row, 2, QStringLiteral("1,%1%1.75").arg(row + 1));
        }
    }

    void set_cell(int row, int column, const QString &text)
    {
        // A cell never filled gives null; setItem then hands the new item to the table, which owns
        // it.
        QTableWidgetItem *item = app->items_table->item(row, column);
        if (item)
            item->setText(text); // a committed edit: the grid notifies the change
        else
            app->items_table->setItem(row, column, app->create_table_item(text));
    }

    std::unique_ptr<ReceiptApp> app;

private:
    QTemporaryDir home_;
    QTemporaryDir work_;
};

// One committed rate edit with all rows filled: the row handler, the totals and the words.
void BM_committed_cell_edit(benchmark::State &state, FilledWindow &w)
{
    // Two rates take turns because setting an item to the text it already holds notifies nothing,
    // and the round would time no work.
    const std::array<QString, 2> rates { QStringLiteral("2,500.50"), QStringLiteral("2,499.25") };
    size_t turn = 0;
    for (auto _ : state) {
        w.set_cell(3, 2, rates[turn++ % 2]);
        benchmark::DoNotOptimize(w.app->gross_total_input->text());
    }
    // The benchmarks write columns 0 to 2 only, so text in column 3 shows that the window's own
    // handler ran.
    if (w.app->items_table->item(3, 3)->text().isEmpty())
        state.SkipWithError("the edit did not reach the row handler");
}

void BM_update_totals(benchmark::State &state, FilledWindow &w)
{
    for (auto _ : state) {
        w.app->update_totals();
        benchmark::DoNotOptimize(w.app->amount_words_input);
    }
}

// The arithmetic and texts alone, without any widget.
void BM_totals_and_words_pure(benchmark::State &state)
{
    std::array<QString, 8> amounts;
    for (size_t i = 0; i < amounts.size(); ++i)
        amounts[i] = format_currency(1234.5 * static_cast<double>(i + 1));
    const QString vat = QStringLiteral("7.5");
    const CurrencyInfo &naira = currency_info_for(kDefaultCurrencyName);
    for (auto _ : state) {
        const Totals t = compute_totals(amounts, vat);
        QString texts = format_currency(t.subtotal) + format_currency(t.vat_amount)
            + format_currency(t.gross_total) + amount_to_words(t.gross_total, naira);
        benchmark::DoNotOptimize(texts);
    }
}
BENCHMARK(BM_totals_and_words_pure)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    isolate_window_benchmarks();
    QApplication application(argc, argv);
    {
        FilledWindow window;
        // std::ref keeps the window from being copied, which its unique_ptr forbids; the block
        // keeps it alive until the runs are over, and ends it before the application object.
        benchmark::RegisterBenchmark(
            "BM_committed_cell_edit", BM_committed_cell_edit, std::ref(window))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_update_totals", BM_update_totals, std::ref(window))
            ->Unit(benchmark::kMicrosecond);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        print_peak_rss();
    }
    return 0;
}
