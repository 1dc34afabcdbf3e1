/*
 * Redirects HOME, LOCALAPPDATA and the working folder to one temporary folder, then creates
 * QApplication and runs the registered benchmarks under it.
 */
#include "support_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>

QTemporaryDir &bench_scratch()
{
    // Built on first use and deleted with its contents at normal exit.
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
    isolate_window_benchmarks();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
