// The full receipt page: drawing, PNG writing, PDF writing, the whole "Generate Receipt"
// command, and the process's peak memory.
//
// The form: 8 items, 5 note lines, payment box, VAT and a 1000 x 1000 logo with transparency.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "app/receipt_app.h"
#include "render/pdf_writer.h"
#include "render/png_writer.h"
#include "render/receipt_page.h"

namespace {

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString logo_file()
{
    static const QString path = [] {
        QImage logo(1000, 1000, QImage::Format_RGBA8888);
        logo.fill(Qt::transparent);
        for (int y = 60; y < 940; ++y)
            for (int x = 60; x < 940; ++x) {
                const double d = std::hypot(x - 500.0, y - 500.0);
                if (d < 440)
                    logo.setPixelColor(
                        x, y, QColor(20 + x / 8, 60, 200 - y / 8, d > 430 ? 128 : 255));
            }
        const QString file = scratch().filePath(QStringLiteral("logo.png"));
        logo.save(file);
        return file;
    }();
    return path;
}

const QStringList kNotes { QStringLiteral("Goods once sold are not returnable."),
    QStringLiteral("Payment within 14 days of the invoice date, by transfer to the account "
                   "below; please quote the invoice number with every payment."),
    QStringLiteral("Thank you for your custom."), QStringLiteral("Delivery within Lagos is free."),
    QStringLiteral("Prices include packaging.") };

ReceiptPageData full_page()
{
    ReceiptPageData data;
    data.style = get_template_style(QStringLiteral("Classic Blue"));
    data.business_name = QStringLiteral("Adaeze Fabrics & Tailoring");
    data.tagline = QStringLiteral("Quality you can wear");
    data.address = QStringLiteral("12 Broad Street, Lagos Island, Lagos");
    data.email = QStringLiteral("hello@adaeze.ng");
    data.phone = QStringLiteral("+234 803 000 1111");
    data.tin = QStringLiteral("12345678-0001");
    data.website = QStringLiteral("www.adaeze.ng");
    data.logo_path = logo_file();
    data.currency_symbol = QStringLiteral("\u20a6");
    data.minor_symbol = QStringLiteral("K");
    data.document_type = QStringLiteral("INVOICE");
    data.customer_name = QStringLiteral("Ada Okafor");
    data.document_number = QStringLiteral("INV-0042");
    data.day = QStringLiteral("31");
    data.month = QStringLiteral("01");
    data.year = QStringLiteral("2025");
    for (int i = 0; i < 8; ++i)
        data.items.push_back({ QString::number(i + 1),
            QStringLiteral("ankara fabric, 6 yards, pattern %1").arg(i + 1),
            QStringLiteral("1,500"), QStringLiteral("%1.00").arg((i + 1) * 1500) });
    data.note_lines = kNotes;
    data.subtotal = 54000;
    data.vat_amount = 4050;
    data.gross_total = 58050;
    data.vat_percent = 7.5;
    data.show_payment_details = true;
    data.account_name = QStringLiteral("Adaeze Fabrics Ltd");
    data.account_number = QStringLiteral("0123456789");
    data.bank_name = QStringLiteral("First Bank");
    data.amount_in_words = QStringLiteral("Fifty-Eight Thousand Fifty Naira Only");
    return data;
}

// Drawing with the logo already prepared, as every generation after the first with that logo.
void BM_draw_page(benchmark::State &state)
{
    const ReceiptPageData data = full_page();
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
    const ReceiptPageData data = full_page();
    for (auto _ : state) {
        Canvas page = draw_receipt_page(data);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_draw_page_new_logo)->Unit(benchmark::kMillisecond);

void BM_write_png(benchmark::State &state)
{
    const Canvas page = draw_receipt_page(full_page());
    const QString path = scratch().filePath(QStringLiteral("page.png"));
    for (auto _ : state) {
        if (!write_png_rgb(path, page.image()).ok())
            state.SkipWithError("PNG not written");
    }
    state.counters["bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_write_png)->Unit(benchmark::kMillisecond);

void BM_write_pdf(benchmark::State &state)
{
    const QString png = scratch().filePath(QStringLiteral("pdf_source.png"));
    write_png_rgb(png, draw_receipt_page(full_page()).image());
    QFile png_file(png);
    png_file.open(QIODevice::ReadOnly);
    const QByteArray png_bytes = png_file.readAll();
    const QString pdf = scratch().filePath(QStringLiteral("page.pdf"));
    for (auto _ : state) {
        const Result<QByteArray> bytes = encode_pdf(png_bytes);
        if (!bytes || !save_output_file(pdf, *bytes).ok())
            state.SkipWithError("PDF not written");
    }
    state.counters["bytes"] = double(QFile(pdf).size());
}
BENCHMARK(BM_write_pdf)->Unit(benchmark::kMillisecond);

// What the text layer adds: the same PDF with every drawn text laid over the picture in
// subsets of its fonts, encoded in memory.
void BM_pdf_text_layer(benchmark::State &state)
{
    const PageLogos logos = prepare_page_logos(full_page().logo_path);
    PdfContents contents;
    const Canvas page = draw_receipt_page(full_page(), logos, &contents.texts);
    const QString png = scratch().filePath(QStringLiteral("layer_source.png"));
    write_png_rgb(png, page.image());
    QFile png_file(png);
    png_file.open(QIODevice::ReadOnly);
    const QByteArray png_bytes = png_file.readAll();
    const bool with_layer = state.range(0) != 0;
    qsizetype size = 0;
    for (auto _ : state) {
        const Result<QByteArray> bytes
            = encode_pdf(png_bytes, with_layer ? contents : PdfContents {});
        if (!bytes)
            state.SkipWithError("PDF not made");
        else
            size = bytes->size();
    }
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_pdf_text_layer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_write_pdf)->Unit(benchmark::kMillisecond);

// Answers nothing and remembers whether anything but "Success" was said.
class QuietPrompter final : public Prompter {
public:
    QString problem;
    void information(QWidget *, const QString &title, const QString &text) override
    {
        if (title != QLatin1String("Success"))
            problem = text;
    }
    void warning(QWidget *, const QString &, const QString &text) override { problem = text; }
    void critical(QWidget *, const QString &, const QString &text) override { problem = text; }
    bool question(QWidget *, const QString &, const QString &) override { return false; }
    QString open_file(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString choose_folder(QWidget *, const QString &, const QString &) override { return {}; }
    QString save_file(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
};

void BM_generate_receipt(benchmark::State &state)
{
    // The window reads and writes its settings under HOME and in the working folder.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    const QString old_cwd = QDir::currentPath();
    QDir::setCurrent(home.path());
    auto prompter = std::make_shared<QuietPrompter>();
    ReceiptApp app(PlatformSeams { prompter, nullptr, nullptr });
    app.business_name_input->setText(QStringLiteral("Adaeze Fabrics & Tailoring"));
    app.tagline_input->setText(QStringLiteral("Quality you can wear"));
    app.address_input->setText(QStringLiteral("12 Broad Street, Lagos Island, Lagos"));
    app.email_input->setText(QStringLiteral("hello@adaeze.ng"));
    app.phone_input->setText(QStringLiteral("+234 803 000 1111"));
    app.customer_name_input->setText(QStringLiteral("ada okafor"));
    app.invoice_number_input->setText(QStringLiteral("INV-0042"));
    app.logo_path = logo_file();
    for (int row = 0; row < 8; ++row) {
        app.items_table->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        app.items_table->setItem(
            row, 1, new QTableWidgetItem(QStringLiteral("ankara fabric, pattern %1").arg(row)));
        app.items_table->setItem(row, 2, new QTableWidgetItem(QStringLiteral("1,500")));
    }
    app.vat_percent_input->setText(QStringLiteral("7.5"));
    app.receipt_notes_input->setPlainText(kNotes.join(QLatin1Char('\n')));
    app.show_payment_details_checkbox->setChecked(true);
    app.account_name_input->setText(QStringLiteral("Adaeze Fabrics Ltd"));
    app.account_number_input->setText(QStringLiteral("0123456789"));
    app.bank_name_input->setText(QStringLiteral("First Bank"));

    for (auto _ : state) {
        app.generate_receipt();
        state.PauseTiming();
        if (!prompter->problem.isEmpty())
            state.SkipWithError(prompter->problem.toStdString().c_str());
        // Each round starts from the same disk: no earlier files of that second, no history.
        QFile::remove(app.last_generated_image_path);
        QFile::remove(app.last_generated_pdf_path);
        QFile::remove(app.history_file);
        state.ResumeTiming();
    }
    QDir::setCurrent(old_cwd);
}
BENCHMARK(BM_generate_receipt)->Unit(benchmark::kMillisecond);

long peak_rss_kib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const long peak = peak_rss_kib();
    if (peak >= 0)
        std::printf("peak RSS: %.1f MB\n", peak / 1024.0);
    return 0;
}
