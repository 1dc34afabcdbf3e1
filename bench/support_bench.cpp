/*
 * Gives window benchmarks a throwaway home, fixed sample data and a memory report.
 * run_window_benchmarks redirects the environment before it builds QApplication, runs what is
 * registered and prints the peak last. bench_page and fill_bench_form describe much the same
 * invoice, as finished page data and as form input, and share the notes and the logo file.
 * reset_peak_rss stores the resident size that print_peak_rss shows beside the peak, so it belongs
 * between set-up and measured work.
 */
#include "support_bench.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QTableWidget>
#include <QTextEdit>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/receipt_app.h"
#include "render/template_style.h"
#include "storage/customers.h"

namespace {

const QStringList kNotes { QStringLiteral("Goods once sold are not returnable."),
    QStringLiteral("Payment within 14 days of the invoice date, by transfer to the account "
                   "below; please quote the invoice number with every payment."),
    QStringLiteral("Thank you for your custom."), QStringLiteral("Delivery within Lagos is free."),
    QStringLiteral("Prices include packaging.") };

} // namespace

QTemporaryDir &bench_scratch()
{
    // Made on the first call and removed with its contents when statics are destroyed at normal
    // exit, so every caller gets the same folder.
    static QTemporaryDir dir;
    return dir;
}

void isolate_window_benchmarks()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("HOME", QFile::encodeName(bench_scratch().path()));
    qputenv("LOCALAPPDATA", QFile::encodeName(bench_scratch().path()));
    QDir::setCurrent(bench_scratch().path());
}

int run_window_benchmarks(int argc, char **argv)
{
    // QApplication picks its platform plugin while it is constructed, so a later change to that
    // variable would have no effect on it.
    isolate_window_benchmarks();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_peak_rss();
    return 0;
}

namespace {

// A "VmHWM:" or "VmRSS:" line of /proc/self/status in MiB, or -1 where unknown.
double status_mib(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The field must start the line and include its colon: for "VmHWM: 204800 kB" the rest
        // goes to stod, which skips blanks and stops at the unit, giving 204800 / 1024 = 200 MiB.
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(field.size())) / 1024.0;
    }
    return -1;
}

// Below zero until reset_peak_rss has read a size; each reset overwrites it.
double resident_at_reset = -1;

} // namespace

double peak_rss_mib()
{
    return status_mib("VmHWM:");
}

void reset_peak_rss()
{
    // What the set-up freed goes back to the system first (glibc keeps it otherwise); then,
    // on Linux, writing 5 to clear_refs sets the peak back to the current resident size.
    malloc_trim(0);
    // The temporary stream closes at the end of this statement, so the value is written out before
    // VmRSS is read below.
    std::ofstream("/proc/self/clear_refs") << "5";
    resident_at_reset = status_mib("VmRSS:");
}

void print_peak_rss()
{
    const double peak = peak_rss_mib();
    if (peak >= 0 && resident_at_reset >= 0)
        std::printf("peak RSS: %.1f MB (%.1f MB resident before)\n", peak, resident_at_reset);
    else if (peak >= 0)
        std::printf("peak RSS: %.1f MB\n", peak);
}

std::unique_ptr<ReceiptApp> bench_window(std::shared_ptr<SilentPrompter> prompter)
{
    if (!prompter)
        prompter = std::make_shared<SilentPrompter>();
    // The caller's own pointer still shares the prompter, so it can read problem after the window
    // has spoken.
    return std::make_unique<ReceiptApp>(
        PlatformSeams { std::move(prompter), std::make_shared<IdleOpener>(), nullptr });
}

QString bench_logo_file()
{
    static const QString path = [] {
        QImage logo(1000, 1000, QImage::Format_RGBA8888);
        logo.fill(Qt::transparent);
        for (int y = 60; y < 940; ++y)
            for (int x = 60; x < 940; ++x) {
                // Distance from the centre decides the pixel: opaque up to 430, half transparent
                // below 440, untouched beyond. At (500, 65) d is 435, giving colour (82, 60, 192)
                // with alpha 128.
                const double d = std::hypot(x - 500.0, y - 500.0);
                if (d < 440)
                    logo.setPixelColor(
                        x, y, QColor(20 + x / 8, 60, 200 - y / 8, d > 430 ? 128 : 255));
            }
        const QString file = bench_scratch().filePath(QStringLiteral("logo.png"));
        logo.save(file);
        return file;
    }();
    return path;
}

ReceiptPageData bench_page()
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
    data.logo_path = bench_logo_file();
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
    // Entered by hand to fit the items: 1500 x (1 + ... + 8) = 54000, 7.5% of it is 4050, together
    // 58050. New items mean new totals and new amount in words.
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

void clear_after_generation(
    benchmark::State &state, ReceiptApp &window, const SilentPrompter &prompter)
{
    // SkipWithError marks the run as failed but does not leave this function, so the files are
    // removed all the same.
    if (!prompter.problem.isEmpty())
        state.SkipWithError(prompter.problem.toStdString().c_str());
    QFile::remove(window.last_generated_image_path);
    QFile::remove(window.last_generated_pdf_path);
    window.invoice_number_input->clear();
}

void fill_bench_form(ReceiptApp &app)
{
    app.business_name_input->setText(QStringLiteral("Adaeze Fabrics & Tailoring"));
    app.tagline_input->setText(QStringLiteral("Quality you can wear"));
    app.address_input->setText(QStringLiteral("12 Broad Street, Lagos Island, Lagos"));
    app.email_input->setText(QStringLiteral("hello@adaeze.ng"));
    app.phone_input->setText(QStringLiteral("+234 803 000 1111"));
    app.customer_name_input->setText(QStringLiteral("ada okafor"));
    app.logo_path = bench_logo_file();
    for (int row = 0; row < 8; ++row) {
        // The table takes ownership of each item and deletes one it replaces. setItem adds no
        // rows, so eight must exist already.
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
}

HistoryRecord bench_history_record(int i)
{
    // Six digits for any i from 0 up: 0 gives 100000 and 99999 gives 199999, then the stamps
    // repeat, so file names are distinct within the first 100000 records.
    const QString stamp = QStringLiteral("20250131_%1").arg(100000 + i % 100000);
    const QString folder
        = QStringLiteral("/home/adaeze/.local/share/Norvale/Ledgerine/output/2025/01-Jan/");
    // Values go by position, so their order must follow the fields of HistoryRecord. The number is
    // padded to four digits and can outgrow them (41 gives INV-0042, 9999 gives INV-10000);
    // customer names repeat every 700 records.
    return { QStringLiteral("2025-01-31 17:45:02"),
        QStringLiteral("INV-%1").arg(i + 1, 4, 10, QLatin1Char('0')), QStringLiteral("INVOICE"),
        QStringLiteral("Classic Blue"), QStringLiteral("NGN - Nigerian Naira"),
        QStringLiteral("\u20a6"), QStringLiteral("Adaeze Okafor Enterprises %1").arg(i % 700),
        QStringLiteral("31/01/2025"), QStringLiteral("1,234,567.50"), QStringLiteral("7.5"),
        QStringLiteral("92,592.56"), QStringLiteral("1,327,160.06"),
        folder + QStringLiteral("receipt_") + stamp + QStringLiteral(".png"),
        folder + QStringLiteral("receipt_") + stamp + QStringLiteral(".pdf") };
}

void write_bench_history(const QString &path, int count)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // An explicit array, so that a count of 0 writes an empty list and not null.
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(history_record_json(bench_history_record(i)));
    write_json_file(path, list);
}

void save_bench_customers(ReceiptApp &window)
{
    CustomerList customers;
    // Padding makes text order match number order, and the step of 7 keeps phones distinct: the
    // last, i = 4999, adds 34993 and gives 08030034993.
    for (int i = 0; i < kBenchCustomers; ++i)
        customers.push_back(CustomerRecord::make(
            QStringLiteral("Customer %1 Okonkwo-Adebayo").arg(i, 4, 10, QLatin1Char('0')),
            QStringLiteral("080%1").arg(30000000 + i * 7)));
    sort_customers(customers);
    save_customers_to_file(window.customers_file, customers);
    window.load_customers_into_dropdown();
}
