// Drawing primitives of the receipt page: text measuring, fitting and drawing, and the logo
// operations on a 1000 x 1000 logo, as one page uses them. Fonts: Liberation Sans standing in
// for arial.ttf in a private working folder, so the figures do not depend on the machine's fonts.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "render/font.h"
#include "render/logo_ops.h"
#include "render/template_style.h"
#include "render/text.h"
#include "storage/bounded_read.h"
#include "support_bench.h"

namespace {

const QString business_name = QStringLiteral("Adebayo & Daughters Printing and Supplies Limited");
const QString note = QStringLiteral(
    "Goods once sold cannot be returned. Payment is due within 14 days of the invoice date; "
    "please quote the invoice number with every transfer so that it can be matched quickly.");

// The working folder with the page's fonts, for the whole run.
class FontFolder {
public:
    FontFolder()
    {
        // Found in the system's font folders wherever the distribution keeps them.
        QFile::copy(find_font_file(QStringLiteral("LiberationSans-Regular.ttf")),
            m_folder.filePath(QStringLiteral("arial.ttf")));
        QFile::copy(find_font_file(QStringLiteral("LiberationSans-Bold.ttf")),
            m_folder.filePath(QStringLiteral("arialbd.ttf")));
        QDir::setCurrent(m_folder.path());
        set_font_search_folders({});
    }

private:
    QTemporaryDir m_folder;
};

void use_page_fonts()
{
    static FontFolder folder;
}

// A round logo with soft edges and text on a transparent square.
const QImage &logo_1000()
{
    static const QImage logo = [] {
        QImage image(1000, 1000, QImage::Format_RGBA8888);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(200, 30, 40));
        painter.setPen(QPen(QColor(14, 28, 92), 30));
        painter.drawEllipse(60, 110, 880, 780);
        return image;
    }();
    return logo;
}

void BM_text_box(benchmark::State &state)
{
    use_page_fonts();
    const Font font = get_font(20);
    for (auto _ : state)
        benchmark::DoNotOptimize(text_box(business_name, font));
}
BENCHMARK(BM_text_box);

void BM_draw_text(benchmark::State &state)
{
    use_page_fonts();
    Canvas page(1400, 1980, get_template_style(QString()).paper);
    const Font font = get_font(20);
    for (auto _ : state)
        draw_text(page, business_name, font, { 18, 18, 18 }, 210, 800);
    benchmark::DoNotOptimize(page.pixel(300, 810));
}
BENCHMARK(BM_draw_text);

// The business name: 54 down to 28, bold, in 900 pixels; this one settles near the middle.
void BM_fit_text_to_width(benchmark::State &state)
{
    use_page_fonts();
    for (auto _ : state)
        benchmark::DoNotOptimize(fit_text_to_width(business_name, 900, 54, 28, true));
}
BENCHMARK(BM_fit_text_to_width);

void BM_wrap_text_to_width(benchmark::State &state)
{
    use_page_fonts();
    const Font font = get_font(18);
    for (auto _ : state)
        benchmark::DoNotOptimize(wrap_text_to_width(note, font, 936));
}
BENCHMARK(BM_wrap_text_to_width);

void BM_truncate_text_to_width(benchmark::State &state)
{
    use_page_fonts();
    const Font font = get_font(20);
    for (auto _ : state)
        benchmark::DoNotOptimize(truncate_text_to_width(note, font, 680));
}
BENCHMARK(BM_truncate_text_to_width);

void BM_fit_logo(benchmark::State &state)
{
    const QImage &logo = logo_1000();
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(fit_logo(logo, width, height));
}
BENCHMARK(BM_fit_logo)
    ->Args({ 210, 130 })
    ->Args({ 350, 250 })
    ->Args({ 135, 95 })
    ->Unit(benchmark::kMillisecond);

void BM_crop_transparent_edges(benchmark::State &state)
{
    const QImage &logo = logo_1000();
    for (auto _ : state)
        benchmark::DoNotOptimize(crop_transparent_edges(logo));
}
BENCHMARK(BM_crop_transparent_edges)->Unit(benchmark::kMillisecond);

// The watermark: crop, fit to 350 x 250 and fade, as one page does it.
void BM_watermark_from_logo(benchmark::State &state)
{
    const QImage &logo = logo_1000();
    const int opacity = get_template_style(QString()).watermark_opacity;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            apply_opacity(fit_logo(crop_transparent_edges(logo), 350, 250), opacity));
}
BENCHMARK(BM_watermark_from_logo)->Unit(benchmark::kMillisecond);

void BM_load_logo_image(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("logo.png"));
    logo_1000().save(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(decode_logo_image(read_regular_file(path, kLogoFileLimit).bytes));
}
BENCHMARK(BM_load_logo_image)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return run_window_benchmarks(argc, argv);
}
