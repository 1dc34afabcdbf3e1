// The live card's refresh with a phone photo as logo, and archiving a large output folder.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

#include "app/receipt_app.h"
#include "storage/archive.h"
#include "support_bench.h"

namespace {

// Every benchmark works below this folder, which also serves as HOME for the window.
QTemporaryDir &scratch()
{
    return bench_scratch();
}

std::unique_ptr<ReceiptApp> make_window()
{
    return bench_window();
}

// A 4000 x 3000 JPEG with enough detail to decode like a real photo.
QString phone_photo(const QString &name)
{
    // The photo is made only when it is not there yet, so two benchmarks asking for the same name
    // share one file.
    const QString path = scratch().filePath(name);
    if (QFileInfo::exists(path))
        return path;
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // An RGB32 row holds one QRgb per pixel, so it can be written directly. The largest
        // product, 3999 * 2999, still fits an int; pixel (100, 50) becomes red 238, green 86, blue
        // 51.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 7 + y) & 0xFF, (x ^ y) & 0xFF, (x * y / 97) & 0xFF);
    }
    image.save(path, "JPEG", 90);
    return path;
}

void BM_preview_keystroke_with_photo_logo(benchmark::State &state)
{
    auto window = make_window();
    window->logo_path = phone_photo(QStringLiteral("photo.jpg"));
    window->update_live_preview(); // the first refresh decodes the photo
    // The texts alternate because setText with the text already shown emits no change signal, and
    // nothing would refresh.
    const QString typed[] = { QStringLiteral("Ade Store"), QStringLiteral("Ade Stores") };
    int i = 0;
    for (auto _ : state)
        window->business_name_input->setText(
            typed[++i & 1]); // refreshes through the field's signal
}
BENCHMARK(BM_preview_keystroke_with_photo_logo)->Unit(benchmark::kMicrosecond);

// What each keystroke would cost if the photo were decoded at every refresh.
void BM_preview_refresh_decoding_photo(benchmark::State &state)
{
    auto window = make_window();
    // The same picture under two paths: switching the path each round is what makes the window
    // decode again, where one fixed path is decoded only at the first refresh.
    const QString photos[] = { phone_photo(QStringLiteral("photo.jpg")),
        scratch().filePath(QStringLiteral("photo_copy.jpg")) };
    QFile::copy(photos[0], photos[1]);
    int i = 0;
    for (auto _ : state) {
        window->logo_path = photos[++i & 1];
        window->update_live_preview();
    }
}
BENCHMARK(BM_preview_refresh_decoding_photo)->Unit(benchmark::kMillisecond)->Iterations(10);

// Writes a seven-byte file. A failed open is not reported here, but the benchmark's count of moved
// files then falls short.
void put(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("receipt");
}

void BM_archive_10000_old_files(benchmark::State &state)
{
    const QString out = scratch().filePath(QStringLiteral("output"));
    const QString archive = out + QStringLiteral("/Archive");
    const QString current = out + QStringLiteral("/2025/01-Jan");
    // A fixed date makes the result independent of the day of the run: the folders filled below go
    // from 2023/01-M to 2024/08-M, all before this month.
    const QDateTime now(QDate(2025, 1, 31), QTime(17, 45, 2));
    for (auto _ : state) {
        state.PauseTiming();
        // The last round moved the files into Archive below this same folder, so the whole tree
        // goes and each round starts from the same files.
        QDir(out).removeRecursively();
        QDir().mkpath(current);
        QDir().mkpath(archive);
        for (int month = 0; month < 20; ++month) {
            const QString folder = out
                + QStringLiteral("/%1/%2-M")
                      .arg(2023 + month / 12)
                      .arg(month % 12 + 1, 2, 10, QLatin1Char('0'));
            QDir().mkpath(folder);
            // 20 months of 250 pairs make the 10,000 files checked after the move.
            for (int n = 0; n < 250; ++n) {
                put(folder + QStringLiteral("/receipt_%1.png").arg(n));
                put(folder + QStringLiteral("/receipt_%1.pdf").arg(n));
            }
        }
        state.ResumeTiming();

        const ArchiveOutcome outcome = move_old_receipts(out, archive, current, now);
        if (!outcome.ok() || outcome.moved_count() != 10000)
            state.SkipWithError("archiving did not move the 10,000 files");
        benchmark::DoNotOptimize(outcome.moved.data());
    }
}
BENCHMARK(BM_archive_10000_old_files)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return run_window_benchmarks(argc, argv);
}
