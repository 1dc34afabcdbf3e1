/*
 * Reads and writes whole files and lists folders, so that storage tests can set up data and look
 * at what is left.
 */
#include "support_storage_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace storage_files {

QByteArray expected(const QString &name)
{
    QByteArray bytes = bytes_of(QStringLiteral(LEDGERINE_TEST_DATA_DIR "/") + name);
#if defined(Q_OS_WIN)
    // Pairs are folded first, so that a file that already has \r\n does not end up with \r\r\n.
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
#endif
    return bytes;
}

QByteArray bytes_of(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<missing>");
}

bool put(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList names_in(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace storage_files
