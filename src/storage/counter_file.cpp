/*
 * Draws document numbers: the count in the file becomes the number handed out, and the count after
 * it is saved in its place. Each refusal found before the save is packed as a
 * PendingDocumentNumber with an error and no save to wait for, so callers learn of both kinds of
 * failure from confirm().
 */
#include "storage/counter_file.h"

#include <QDir>
#include <QFileInfo>

#include "storage/atomic_file.h"
#include "storage/background_step.h"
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
    // A file of nothing but blanks ends up here too, since the text has been trimmed.
    if (text.isEmpty())
        return QStringLiteral("The file is empty; it must hold a whole number such as 1.");
    if (text.size() > 40)
        text = text.left(40) + QStringLiteral("...");
    return QStringLiteral("The file holds \"%1\", which is not a whole number.").arg(text);
}

} // namespace

PendingDocumentNumber::PendingDocumentNumber(
    DocumentNumberResult tentative, QString path, Waited<Status> saved)
    : tentative_(std::move(tentative))
    , path_(std::move(path))
    , saved_(std::move(saved))
{
}

const DocumentNumberResult &PendingDocumentNumber::confirm()
{
    // A refused drawing has no save, and a save already collected is not valid any more; both go
    // straight to the stored answer.
    if (saved_.valid()) {
        const Status saved = saved_.get();
        // The whole result is replaced, so the tentative number disappears along with the failed
        // save.
        if (!saved)
            tentative_ = { {}, make_error(CounterError::Kind::CannotWrite, path_, saved.error()) };
    }
    return tentative_;
}

namespace {

// The count is saved on another thread with std::launch::async, or by confirm() itself.
PendingDocumentNumber begin_drawing(
    const QString &data_folder, const QString &document_type, std::launch save_on)
{
    const QString prefix = document_prefix(document_type);
    const QString path = QDir(data_folder).filePath(counter_file_name(prefix));
    const auto refused = [&](CounterError::Kind kind, const QString &reason) {
        return PendingDocumentNumber({ {}, make_error(kind, path, reason) }, path, {});
    };

    // Used as it stands when there is no file: the document gets 1 and the file is created holding
    // 2.
    WholeNumberText current { false, QStringLiteral("1") };
    const BoundedRead file = read_regular_file(path, kSmallFileLimit);
    if (file.exists) {
        // Asked before file.read, which is false for a folder as well and would give the more
        // general reason. A dangling link counts as existing, so it is refused below and not taken
        // for a missing counter.
        if (QFileInfo(path).isDir())
            return refused(CounterError::Kind::CannotRead,
                QStringLiteral("A folder stands where the counter file should be."));
        if (!file.read)
            return refused(CounterError::Kind::CannotRead, file.error);
        const auto read = read_counter(file.bytes);
        if (!read)
            return refused(CounterError::Kind::NotANumber, quoted_content(file.bytes));
        current = *read;
    } else if (!QDir().mkpath(data_folder)) {
        return refused(CounterError::Kind::CannotWrite,
            QStringLiteral("The data folder could not be created."));
    }

    const QByteArray next = counter_text(next_counter(current)).toLatin1();
    // Captures copies, because the save may run after this function has returned.
    const auto save = [path, next] { return save_file_atomically(path, next); };
    return PendingDocumentNumber({ document_number_text(prefix, current), std::nullopt }, path,
        save_on == std::launch::async ? start_in_background(save)
                                      : Waited<Status>(std::async(std::launch::deferred, save)));
}

} // namespace

PendingDocumentNumber begin_next_document_number(
    const QString &data_folder, const QString &document_type)
{
    return begin_drawing(data_folder, document_type, std::launch::async);
}

DocumentNumberResult draw_next_document_number(
    const QString &data_folder, const QString &document_type)
{
    // confirm() returns a reference into a temporary; returning by value copies the result before
    // that temporary goes.
    return begin_drawing(data_folder, document_type, std::launch::deferred).confirm();
}
