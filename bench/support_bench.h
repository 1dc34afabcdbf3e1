#pragma once

// What every benchmark program shares: a scratch folder that serves as HOME and working folder
// so no real user's files are touched, seams that never block, realistic data (the bench page,
// years of history, thousands of customers) and the program's main() with its peak memory.

#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

#include <benchmark/benchmark.h>

#include "app/desktop_opener.h"
#include "app/prompter.h"
#include "render/receipt_page.h"
#include "storage/history.h"

class ReceiptApp;

inline constexpr int kBenchHistoryRecords = 10000;
inline constexpr int kBenchCustomers = 5000;

// Answers No to every question and cancels every dialog; remembers the last thing said that
// was not "Success", so a benchmark can tell that its step failed.
class SilentPrompter final : public Prompter {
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

// Claims to open everything and starts nothing.
class IdleOpener final : public DesktopOpener {
public:
    bool open_path(const QString &) override { return true; }
    bool open_url(const QUrl &) override { return true; }
};

QTemporaryDir &bench_scratch();

// Selects the offscreen platform (unless one is chosen) and points HOME, LOCALAPPDATA and the
// working folder at the scratch folder. Call before QApplication exists.
void isolate_window_benchmarks();

// Creates the application, runs every registered benchmark and prints the peak memory.
int run_window_benchmarks(int argc, char **argv);

// The process's peak resident memory so far, in MiB (VmHWM), or -1 where unknown.
double peak_rss_mib();
void print_peak_rss();
// Starts the peak anew from the current size, so that set-up work does not count.
void reset_peak_rss();

// A window with quiet seams; `prompter` receives what it says.
std::unique_ptr<ReceiptApp> bench_window(std::shared_ptr<SilentPrompter> prompter = nullptr);

// After a timed "Generate Receipt" (with the timing paused): fails the benchmark when the window
// reported a problem, removes the PNG and PDF (so rounds in the same second do not pile up
// numbered names) and empties the number field for the counter's next number.
void clear_after_generation(
    benchmark::State &state, ReceiptApp &window, const SilentPrompter &prompter);

// The bench page: 8 items, 5 note lines, payment box, VAT and a 1000 x 1000 logo with
// transparency, as page data and as the window's form (invoice number left to the counter).
QString bench_logo_file();
ReceiptPageData bench_page();
void fill_bench_form(ReceiptApp &window);

// History record number i as the window writes it, and a history file of `count` of them.
HistoryRecord bench_history_record(int i);
void write_bench_history(const QString &path, int count = kBenchHistoryRecords);

// kBenchCustomers saved customers in the window's customers file, shown in its selector.
void save_bench_customers(ReceiptApp &window);
