#include "model/document_number.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <array>

namespace {

struct PrefixEntry {
    const char16_t *document_type;
    const char16_t *prefix;
};

constexpr std::array<PrefixEntry, 4> kPrefixes { {
    { u"Invoice", u"INV" },
    { u"Receipt", u"REC" },
    { u"Proforma Invoice", u"PRO" },
    { u"Sales Receipt", u"SAL" },
} };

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

QStringList document_types()
{
    QStringList types;
    for (const PrefixEntry &entry : kPrefixes)
        types << QString::fromUtf16(entry.document_type);
    return types;
}

QString document_prefix(const QString &document_type)
{
    const QString type = document_type.trimmed();
    for (const PrefixEntry &entry : kPrefixes) {
        if (type == QStringView(entry.document_type))
            return QString::fromUtf16(entry.prefix);
    }
    return QStringLiteral("DOC");
}

QString counter_file_name(const QString &prefix)
{
    return prefix.toLower() + QStringLiteral("_counter.txt");
}

std::optional<WholeNumberText> read_counter(const QByteArray &content)
{
    QStringDecoder decoder(QStringDecoder::Utf8); // skips a leading byte order mark
    const QString text = decoder.decode(content);
    if (decoder.hasError())
        return std::nullopt;
    return parse_whole_number(text);
}

WholeNumberText next_counter(const WholeNumberText &current)
{
    if (current.negative) {
        // -(n) + 1 = -(n - 1); -1 + 1 is plain zero.
        QString digits = current.digits;
        qsizetype i = digits.size() - 1;
        while (digits[i] == u'0') {
            digits[i] = u'9';
            --i;
        }
        digits[i] = QChar(digits[i].unicode() - 1);
        qsizetype first = 0;
        while (first < digits.size() - 1 && digits[first] == u'0')
            ++first;
        digits.remove(0, first);
        if (digits == u"0")
            return { false, digits };
        return { true, digits };
    }
    QString digits = current.digits;
    qsizetype i = digits.size() - 1;
    while (i >= 0 && digits[i] == u'9') {
        digits[i] = u'0';
        --i;
    }
    if (i < 0)
        digits.prepend(u'1');
    else
        digits[i] = QChar(digits[i].unicode() + 1);
    return { false, digits };
}

QString counter_text(const WholeNumberText &number)
{
    return number.negative ? u'-' + number.digits : number.digits;
}

QString document_number_text(const QString &prefix, const WholeNumberText &number)
{
    const QString sign = number.negative ? QStringLiteral("-") : QString();
    const qsizetype width = 4 - sign.size();
    const QString padding(qMax<qsizetype>(0, width - number.digits.size()), u'0');
    return prefix + u'-' + sign + padding + number.digits;
}

DocumentNumberResult draw_next_document_number(
    const QString &data_folder, const QString &document_type)
{
    const QString prefix = document_prefix(document_type);
    const QString path = QDir(data_folder).filePath(counter_file_name(prefix));

    WholeNumberText current { false, QStringLiteral("1") };
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink()) {
        QFile file(path);
        if (info.isDir())
            return { {},
                make_error(CounterError::Kind::CannotRead, path,
                    QStringLiteral("A folder stands where the counter file should be.")) };
        if (!file.open(QIODevice::ReadOnly))
            return { {}, make_error(CounterError::Kind::CannotRead, path, file.errorString()) };
        const QByteArray content = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return { {}, make_error(CounterError::Kind::CannotRead, path, file.errorString()) };
        const auto read = read_counter(content);
        if (!read)
            return { {},
                make_error(CounterError::Kind::NotANumber, path, quoted_content(content)) };
        current = *read;
    } else if (!QDir().mkpath(data_folder)) {
        return { {},
            make_error(CounterError::Kind::CannotWrite, path,
                QStringLiteral("The data folder could not be created.")) };
    }

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return { {}, make_error(CounterError::Kind::CannotWrite, path, out.errorString()) };
    const QByteArray next = counter_text(next_counter(current)).toLatin1();
    if (out.write(next) != next.size() || !out.commit())
        return { {}, make_error(CounterError::Kind::CannotWrite, path, out.errorString()) };
    return { document_number_text(prefix, current), std::nullopt };
}
