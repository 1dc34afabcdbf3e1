// Start-up cost: building the whole main window once QApplication exists, and one theme switch.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

#include "app/receipt_app.h"
#include "support_bench.h"

namespace {

// Set during static initialisation, before main runs, so the time the system takes to load the
// program beforehand is not in it.
const auto process_start = std::chrono::steady_clock::now();

PlatformSeams quiet_seams()
{
    return { std::make_shared<SilentPrompter>(), nullptr, nullptr };
}

void BM_WindowBuilt(benchmark::State &state)
{
    for (auto _ : state) {
        // The window is also destroyed within the round, so the figure covers both building and
        // tearing down.
        ReceiptApp window(quiet_seams());
        benchmark::DoNotOptimize(window.items_table);
    }
}
BENCHMARK(BM_WindowBuilt)->Unit(benchmark::kMillisecond);

void BM_ToggleTheme(benchmark::State &state)
{
    ReceiptApp window(quiet_seams());
    window.show();
    // Handles the events left by show first, so that they do not fall into the first timed round.
    QApplication::processEvents();
    for (auto _ : state) {
        window.toggle_theme();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ToggleTheme)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    isolate_window_benchmarks();
    QApplication app(argc, argv);
    {
        // The first window of the process, as a user's start-up sees it.
        QElapsedTimer timer;
        timer.start();
        // Built before any benchmark runs, or it would no longer be the first; it is destroyed at
        // the end of the block, ahead of the others.
        ReceiptApp first(quiet_seams());
        const auto built = std::chrono::steady_clock::now();
        std::printf("first window built: %.1f ms after QApplication, %.1f ms after process start\n",
            timer.nsecsElapsed() / 1e6,
            std::chrono::duration<double, std::milli>(built - process_start).count());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_peak_rss();
    return 0;
}
