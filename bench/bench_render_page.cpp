// The bench page: drawing, PNG encoding and writing, and the PDF made from the PNG.
//
// The form: 8 items, 5 note lines, payment box, VAT and a 1000 x 1000 logo with transparency.

#include <benchmark/benchmark.h>

#include <QFile>

#include "render/pdf_writer.h"
#include "render/png_writer.h"
#include "render/receipt_page.h"
#include "support_bench.h"

namespace {

// Drawing with the logo already prepared, as every generation after the first with that logo.
void BM_draw_page(benchmark::State &state)
{
    const ReceiptPageData data = bench_page();
    PageLogoCache cache;
    for (auto _ : state) {
        Canvas page = draw_receipt_page(data, cache.logos_for(data.logo_path));
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_draw_page)->Unit(benchmark::kMillisecond);

// The first page with a new logo: decoding, cropping and the three Lanczos fits included.
void BM_draw_page_new_logo(benchmark::State &state)
{
    const ReceiptPageData data = bench_page();
    for (auto _ : state) {
        Canvas page = draw_receipt_page(data);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_draw_page_new_logo)->Unit(benchmark::kMillisecond);

// Encoding only, on the calling thread: the pixels to PNG bytes in memory.
void BM_encode_png(benchmark::State &state)
{
    const Canvas page = draw_receipt_page(bench_page());
    qsizetype bytes = 0;
    for (auto _ : state) {
        const Result<QByteArray> png = encode_png_rgb(page.image());
        if (!png)
            state.SkipWithError("PNG not encoded");
        bytes = png ? png->size() : 0;
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_encode_png)->Unit(benchmark::kMillisecond);

// Encoding and saving, as a generation does.
void BM_write_png(benchmark::State &state)
{
    const Canvas page = draw_receipt_page(bench_page());
    const QString path = bench_scratch().filePath(QStringLiteral("page.png"));
    for (auto _ : state) {
        if (!save_output_file(path, encode_png_rgb(page.image())).ok())
            state.SkipWithError("PNG not written");
    }
    state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_write_png)->Unit(benchmark::kMillisecond);

void BM_write_pdf(benchmark::State &state)
{
    const QString png = bench_scratch().filePath(QStringLiteral("pdf_source.png"));
    if (!save_output_file(png, encode_png_rgb(draw_receipt_page(bench_page()).image())).ok())
        state.SkipWithError("PNG not written");
    const QString pdf = bench_scratch().filePath(QStringLiteral("page.pdf"));
    for (auto _ : state) {
        if (!save_image_as_pdf(png, pdf).ok())
            state.SkipWithError("PDF not written");
    }
    state.counters["bytes"] = double(QFile(pdf).size());
}
BENCHMARK(BM_write_pdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return run_window_benchmarks(argc, argv);
}
