/*
 * Gives the fuzz targets their shared ground. LLVMFuzzerInitialize runs once before the inputs;
 * after that each target takes its options through FuzzInput, which moves one position forward
 * over bytes it does not own, and puts files into the single FuzzScratch folder. A failed property
 * or a failed scratch write ends the process, so a target never goes on with a half-prepared
 * input.
 */
#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

void fuzz_property_failed(const char *condition, const char *file, int line)
{
    // Written straight to stderr, because a message sent through Qt's logging would be swallowed
    // by drop_message.
    std::fprintf(stderr, "property failed: %s (%s:%d)\n", condition, file, line);
    std::abort();
}

namespace {

// Every rejected picture and every odd file makes Qt say so; at thousands of inputs a second that
// is most of the run's time and buries the report that matters.
void drop_message(QtMsgType, const QMessageLogContext &, const QString &) { }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (qEnvironmentVariableIntValue("LEDGERINE_FUZZ_VERBOSE") == 0)
        qInstallMessageHandler(drop_message);
    // The weak symbol has a null address when a target defines no setup, so it is tested before
    // the call.
    if (ledgerine_fuzz_setup)
        ledgerine_fuzz_setup();
    return 0;
}

FuzzScratch &FuzzScratch::instance()
{
    // Built at the first call and destroyed at normal exit. std::abort runs no destructors, so
    // after a failed property the folder stays on disk.
    static FuzzScratch scratch;
    return scratch;
}

FuzzScratch::FuzzScratch()
{
    const QString memory = QStringLiteral("/dev/shm");
    const QString base
        = QFileInfo(memory).isDir() && QFileInfo(memory).isWritable() ? memory : QDir::tempPath();
    dir_ = std::make_unique<QTemporaryDir>(base + QStringLiteral("/ledgerine-fuzz-XXXXXX"));
    if (!dir_->isValid()) {
        std::fprintf(stderr, "cannot create a scratch folder under %s\n", qPrintable(base));
        std::abort();
    }
}

QString FuzzScratch::path() const
{
    return dir_->path();
}

QString FuzzScratch::file(const QString &name) const
{
    return dir_->filePath(name);
}

QString FuzzScratch::put(const QString &name, const QByteArray &bytes) const
{
    const QString target = file(name);
    QFile out(target);
    // A short write counts as failure too, or the target would judge content it never meant to
    // store. Folders within the name must already exist.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
        std::abort();
    }
    return target;
}

void FuzzScratch::clear() const
{
    QDir dir(path());
    const QFileInfoList entries
        = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // isDir follows links, so without the isSymLink test a link to a folder would have the
        // content of its target deleted; only the link itself is removed.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

QByteArray FuzzScratch::get(const QString &name) const
{
    QFile in(file(name));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = in.readAll();
    if (bytes.isNull())
        bytes = QByteArray(""); // an empty file is not a missing one
    return bytes;
}

std::uint8_t FuzzInput::byte()
{
    return pos_ < size_ ? data_[pos_++] : 0;
}

int FuzzInput::in_range(int low, int high)
{
    // Needs high >= low, or the span can become 0 and the modulo divides by zero. For -20 to 275
    // the span is 296, so a raw value of 300 gives 4 and the result is -16; exhausted input gives
    // low.
    const unsigned span = static_cast<unsigned>(high - low) + 1;
    const unsigned raw = static_cast<unsigned>(byte()) << 8 | byte();
    return low + static_cast<int>(raw % span);
}

QByteArray FuzzInput::rest()
{
    const std::size_t from = pos_ < size_ ? pos_ : size_;
    pos_ = size_;
    // A deep copy, so a target may change the bytes without touching libFuzzer's input.
    return QByteArray(
        reinterpret_cast<const char *>(data_ + from), static_cast<qsizetype>(size_ - from));
}
