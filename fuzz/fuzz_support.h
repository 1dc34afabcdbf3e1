#pragma once

// Helpers shared by the libFuzzer targets: a failed property stops the run like a crash, so
// libFuzzer keeps the input; file-based targets write each input into a private scratch folder,
// on a memory file system when there is one, so that thousands of runs a second stay cheap.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

class QTemporaryDir;

[[noreturn]] void fuzz_property_failed(const char *condition, const char *file, int line);

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            fuzz_property_failed(#condition, __FILE__, __LINE__);                                  \
    } while (false)

// The input as bytes, without copying.
inline QByteArray fuzz_bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray::fromRawData(
        reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// Invalid sequences become replacement characters, as anywhere text enters the application.
inline QString fuzz_text(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// A target may define this to prepare its run (fonts, options); it is called once, before the
// first input, after Qt's messages have been silenced (LEDGERINE_FUZZ_VERBOSE=1 keeps them).
extern "C" void ledgerine_fuzz_setup() __attribute__((weak));

// One scratch folder for the whole run, removed at exit.
class FuzzScratch {
public:
    static FuzzScratch &instance();

    QString path() const;
    QString file(const QString &name) const;
    // Writes the bytes as the whole content of the named file and returns its path.
    QString put(const QString &name, const QByteArray &bytes) const;
    // Removes every file and folder inside the scratch folder.
    void clear() const;
    // The whole content of a file; a null array when it cannot be read.
    QByteArray get(const QString &name) const;

private:
    FuzzScratch();
    std::unique_ptr<QTemporaryDir> dir_;
};

// Small values taken from the front of the input, so one input drives both the options and the
// payload; past the end they read as 0.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t *data, std::size_t size)
        : data_(data)
        , size_(size)
    {
    }

    std::uint8_t byte();
    int in_range(int low, int high); // inclusive
    QByteArray rest(); // everything not yet taken

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};
