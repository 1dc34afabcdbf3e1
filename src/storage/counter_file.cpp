#include "storage/counter_file.h"

#include <QDir>
#include <QFileInfo>

#include "storage/atomic_file.h"
#include "storage/bounded_read.h"

namespace {

CounterError make_error(CounterError::Kind kind, const QString &path, const QString &reason)
{
    return CounterError { kind, path, reason };
}

// What the file holds, for the message: short enough to read in a message box.
QString quoted_content(const QByteArray &content)
{
    QString text = QString::fromUtf8(content).trimmed();
    if (text.isEmpty())
        return QStringLiteral("The file is empty; it must hold a whole number such as 1.");
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("...");
    return QStringLiteral("The file holds \"%1\", which is not a whole number.").arg(text);
}

} // namespace

DocumentNumberResult draw_next_document_number(
    const QString &data_folder, const QString &document_type)
{
    const QString prefix = document_prefix(document_type);
    const QString path = QDir(data_folder).filePath(counter_file_name(prefix));

    WholeNumberText current { false, QStringLiteral("1") };
    const BoundedRead file = read_regular_file(path, kSmallFileLimit);
    if (file.exists) {
        if (QFileInfo(path).isDir())
            return { {},
                make_error(CounterError::Kind::CannotRead, path,
                    QStringLiteral("A folder stands where the counter file should be.")) };
        if (!file.read)
            return { {}, make_error(CounterError::Kind::CannotRead, path, file.error) };
        const auto read = read_counter(file.bytes);
        if (!read)
            return { {},
                make_error(CounterError::Kind::NotANumber, path, quoted_content(file.bytes)) };
        current = *read;
    } else if (!QDir().mkpath(data_folder)) {
        return { {},
            make_error(CounterError::Kind::CannotWrite, path,
                QStringLiteral("The data folder could not be created.")) };
    }

    const QByteArray next = counter_text(next_counter(current)).toLatin1();
    if (const Status saved = save_file_atomically(path, next); !saved)
        return { {}, make_error(CounterError::Kind::CannotWrite, path, saved.error()) };
    return { document_number_text(prefix, current), std::nullopt };
}
