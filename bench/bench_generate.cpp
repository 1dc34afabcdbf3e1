// "Generate Receipt" with a real data folder: the whole command with 10,000 records of history
// (which it extends, as a user's does), and the steps that the page benchmarks do not show:
// the document counter, the history append and the closing message. The page, PNG and PDF
// steps are in bench_render_page. Message boxes are test doubles.

#include <benchmark/benchmark.h>

#include <QFile>

#include <QLineEdit>
#include <fcntl.h>
#include <unistd.h>

#include "app/receipt_app.h"
#include "storage/atomic_file.h"
#include "storage/counter_file.h"
#include "storage/history.h"
#include "storage/json_file.h"
#include "storage/known_file.h"
#include "support_bench.h"

namespace {

// The whole command, invoice number drawn from the counter, history of 10,000 records and
// growing. Each round removes its PNG and PDF (untimed), so rounds in the same second do not
// pile up numbered names.
void BM_generate_receipt(benchmark::State &state)
{
    auto prompter = std::make_shared<SilentPrompter>();
    auto app = bench_window(prompter);
    fill_bench_form(*app);
    write_bench_history(app->history_file);
    reset_peak_rss(); // the peak printed at the end is that of generating, not of the set-up
    for (auto _ : state) {
        app->generate_receipt();
        state.PauseTiming();
        clear_after_generation(state, *app, *prompter);
        state.ResumeTiming();
    }
    state.counters["history_records"] = double(kBenchHistoryRecords + state.iterations());
}
BENCHMARK(BM_generate_receipt)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_step_counter(benchmark::State &state)
{
    auto app = bench_window();
    for (auto _ : state) {
        const DocumentNumberResult drawn
            = draw_next_document_number(app->data_folder, QStringLiteral("INVOICE"));
        if (!drawn.ok())
            state.SkipWithError("no number drawn");
    }
}
BENCHMARK(BM_step_counter)->Unit(benchmark::kMillisecond);

// Records appended one by one onto 10,000 in the history in `folder`. With `unremembered`,
// nothing is remembered of the file before each append, as at a run's first generation or after
// another program wrote it: the file is read whole and checked record by record first.
void time_history_appends(benchmark::State &state, const QString &folder, bool unremembered)
{
    const QString path = bench_scratch().filePath(folder + QStringLiteral("/receipt_history.json"));
    write_bench_history(path);
    int i = kBenchHistoryRecords;
    for (auto _ : state) {
        if (unremembered) {
            state.PauseTiming();
            forget_file(path);
            state.ResumeTiming();
        }
        const HistoryAppended appended = append_history_record(path, bench_history_record(i++));
        if (!appended.ok())
            state.SkipWithError(appended.error.toUtf8().constData());
    }
    state.counters["records"] = i;
}

// One record onto 10,000, checked and written in place.
void BM_step_history_append(benchmark::State &state)
{
    time_history_appends(state, QStringLiteral("append"), false);
}
BENCHMARK(BM_step_history_append)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_step_history_append_unremembered(benchmark::State &state)
{
    time_history_appends(state, QStringLiteral("unremembered"), true);
}
BENCHMARK(BM_step_history_append_unremembered)->Unit(benchmark::kMillisecond)->Iterations(50);

// The parts of an append: reading the 10,000-record file, writing it anew through the atomic
// writer (which syncs it to the disk), and that sync alone after an untimed write.
QString append_parts_history()
{
    const QString path = bench_scratch().filePath(QStringLiteral("parts/receipt_history.json"));
    write_bench_history(path);
    return path;
}

void BM_append_part_read(benchmark::State &state)
{
    const QString path = append_parts_history();
    for (auto _ : state)
        benchmark::DoNotOptimize(read_file_bytes(path).bytes.size());
}
BENCHMARK(BM_append_part_read)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_append_part_atomic_write(benchmark::State &state)
{
    const QString path = append_parts_history();
    const QByteArray bytes = read_file_bytes(path).bytes;
    for (auto _ : state) {
        if (!save_file_atomically(path, bytes))
            state.SkipWithError("not written");
    }
}
BENCHMARK(BM_append_part_atomic_write)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_append_part_fsync(benchmark::State &state)
{
    const QString path = append_parts_history();
    const QByteArray bytes = read_file_bytes(path).bytes;
    const QByteArray name = QFile::encodeName(path + QStringLiteral(".sync"));
    for (auto _ : state) {
        state.PauseTiming();
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
            state.SkipWithError("not written");
        state.ResumeTiming();
        if (::fsync(fd) != 0)
            state.SkipWithError("not synced");
        ::close(fd);
    }
}
BENCHMARK(BM_append_part_fsync)->Unit(benchmark::kMillisecond)->Iterations(50);

// The closing "Success" message with both paths, through the window's prompter.
void BM_step_message(benchmark::State &state)
{
    auto prompter = std::make_shared<SilentPrompter>();
    const QString png = bench_scratch().filePath(QStringLiteral("output/receipt_1.png"));
    const QString pdf = bench_scratch().filePath(QStringLiteral("output/receipt_1.pdf"));
    for (auto _ : state)
        prompter->information(nullptr, QStringLiteral("Success"),
            QStringLiteral("Receipt generated successfully.\n\nPNG saved to:\n") + png
                + QStringLiteral("\n\nPDF saved to:\n") + pdf);
}
BENCHMARK(BM_step_message)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return run_window_benchmarks(argc, argv);
}
