// The bench page: drawing, PNG encoding and writing, and the PDF made from the PNG.
//
// The form: 8 items, 5 note lines, payment box, VAT and a 1000 x 1000 logo with transparency.

#include <benchmark/benchmark.h>

#include <QFile>

#include "render/pdf_writer.h"
#include "render/png_writer.h"
#include "render/receipt_page.h"
#include "storage/atomic_file.h"
#include "storage/bounded_read.h"
#include "support_bench.h"

namespace {

// The logo's bytes as storage reads them for a generation.
QByteArray logo_bytes(const ReceiptPageData &data)
{
    return read_regular_file(data.logo_path, kLogoFileLimit).bytes;
}

// The page with its logo read and prepared anew, as the first generation with that logo.
Canvas draw_with_new_logo(const ReceiptPageData &data)
{
    return draw_receipt_page(data, prepare_page_logos(logo_bytes(data)));
}

// Drawing with the logo already prepared, as every generation after the first with that logo.
void BM_draw_page(benchmark::State &state)
{
    const ReceiptPageData data = bench_page();
    PageLogoCache cache;
    for (auto _ : state) {
        Canvas page = draw_receipt_page(data, cache.logos_for_bytes(logo_bytes(data)));
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_draw_page)->Unit(benchmark::kMillisecond);

// The first page with a new logo: decoding, cropping and the three Lanczos fits included.
void BM_draw_page_new_logo(benchmark::State &state)
{
    const ReceiptPageData data = bench_page();
    for (auto _ : state) {
        Canvas page = draw_with_new_logo(data);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_draw_page_new_logo)->Unit(benchmark::kMillisecond);

// Encoding only, on the calling thread: the pixels to PNG bytes in memory.
void BM_encode_png(benchmark::State &state)
{
    const Canvas page = draw_with_new_logo(bench_page());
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

// The first generation with a new 1000 x 1000 PNG logo as the window makes it: the logo's bytes
// as storage read them, one decode into a cleared picture, the crop, the three fits and the page.
// The fits run on threads of their own: the CPU column counts the whole process, and "Time" is
// what the user waits for.
void BM_first_page_new_logo_bytes(benchmark::State &state)
{
    const ReceiptPageData data = bench_page();
    QFile file(data.logo_path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    for (auto _ : state) {
        PageLogoCache cache;
        Canvas page = draw_receipt_page(data, cache.logos_for_bytes(bytes));
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_first_page_new_logo_bytes)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Saves encoded bytes as a generation does; false when either step failed.
bool save_encoded(const QString &path, const Result<QByteArray> &bytes)
{
    return bytes && save_file_atomically(path, *bytes).ok();
}

// Encoding and saving, as a generation does.
void BM_write_png(benchmark::State &state)
{
    const Canvas page = draw_with_new_logo(bench_page());
    const QString path = bench_scratch().filePath(QStringLiteral("page.png"));
    for (auto _ : state) {
        if (!save_encoded(path, encode_png_rgb(page.image())))
            state.SkipWithError("PNG not written");
    }
    state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_write_png)->Unit(benchmark::kMillisecond);

// The PDF from the PNG's bytes, encoded and saved.
void BM_write_pdf(benchmark::State &state)
{
    const Result<QByteArray> png = encode_png_rgb(draw_with_new_logo(bench_page()).image());
    const QString pdf = bench_scratch().filePath(QStringLiteral("page.pdf"));
    for (auto _ : state) {
        if (!png || !save_encoded(pdf, encode_pdf(*png)))
            state.SkipWithError("PDF not written");
    }
    state.counters["bytes"] = double(QFile(pdf).size());
}
BENCHMARK(BM_write_pdf)->Unit(benchmark::kMillisecond);

// What the text layer adds: the same PDF with every drawn text laid over the picture in
// subsets of its fonts, encoded in memory.
void BM_pdf_text_layer(benchmark::State &state)
{
    const PageLogos logos = prepare_page_logos(logo_bytes(bench_page()));
    PdfContents contents;
    const Canvas page = draw_receipt_page(bench_page(), logos, &contents.texts);
    const Result<QByteArray> png = encode_png_rgb(page.image());
    const bool with_layer = state.range(0) != 0;
    qsizetype size = 0;
    for (auto _ : state) {
        const Result<QByteArray> bytes
            = png ? encode_pdf(*png, with_layer ? contents : PdfContents {}) : png;
        if (!bytes)
            state.SkipWithError("PDF not made");
        else
            size = bytes->size();
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_pdf_text_layer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return run_window_benchmarks(argc, argv);
}
