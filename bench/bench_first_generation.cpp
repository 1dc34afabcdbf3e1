// "Generate Receipt" with a logo that the window has not prepared yet, as the first generation
// after the user picks a new logo: the counter, the page with the logo decoded, cropped and
// fitted anew, the PNG, the PDF and the history append onto 10,000 records. Message boxes are
// test doubles.
//
// Before each round, untimed, the bench logo (1000 x 1000, transparent edges) is saved under a
// new name with one visible pixel changed, so that its bytes differ from every logo before and
// the window's page logo cache misses as it does for a logo the user just chose (the crop and
// the three fits are those of the bench logo), and chosen as "Upload Logo" does, which shows it
// in the logo box and on the card. The later generations with a logo already
// prepared are BM_generate_receipt in bench_generate.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QLineEdit>

#include "app/receipt_app.h"
#include "support_bench.h"

namespace {

// The bench logo saved as a file of its own, pixel (500, 300 + round % 400) made a little
// different from the logo of every nearby round.
QString new_logo_file(const QImage &logo, int round)
{
    QImage changed = logo;
    const int y = 300 + round % 400;
    uchar *pixel = changed.scanLine(y) + 4 * 500;
    pixel[0] = static_cast<uchar>(pixel[0] + 1 + round / 400);
    const QString path = bench_scratch().filePath(QStringLiteral("new_logo_%1.png").arg(round));
    if (!changed.save(path, "PNG"))
        return {};
    return path;
}

// What "Upload Logo" does once the user has chosen the file: the logo box's and the card's
// pictures are made then, before any generation, so the round times only what generating adds.
void choose_logo(ReceiptApp &app, const QString &path)
{
    app.logo_path = path;
    app.show_logo_preview(path);
    app.update_live_preview();
}

void BM_first_generation_new_logo(benchmark::State &state)
{
    auto prompter = std::make_shared<SilentPrompter>();
    auto app = bench_window(prompter);
    fill_bench_form(*app);
    write_bench_history(app->history_file);
    const QImage logo = QImage(bench_logo_file()).convertToFormat(QImage::Format_RGBA8888);
    choose_logo(*app, bench_logo_file());
    // One generation with the bench logo first, so that what every round times is a new logo
    // and not the window's first generation of all (fonts, folders).
    app->generate_receipt();
    clear_after_generation(state, *app, *prompter);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString previous = app->logo_path;
        const QString chosen = new_logo_file(logo, round++);
        if (chosen.isEmpty())
            state.SkipWithError("new logo not saved");
        choose_logo(*app, chosen);
        state.ResumeTiming();
        app->generate_receipt();
        state.PauseTiming();
        clear_after_generation(state, *app, *prompter);
        if (previous != bench_logo_file())
            QFile::remove(previous);
        state.ResumeTiming();
    }
    state.counters["history_records"] = double(kBenchHistoryRecords + state.iterations() + 1);
}
BENCHMARK(BM_first_generation_new_logo)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    return run_window_benchmarks(argc, argv);
}
