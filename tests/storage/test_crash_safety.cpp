// Crash safety of every data file that the application rewrites: a writer process saves the
// business profile, a customer, a history record and a document number over and over, as the
// application does, and is killed with SIGKILL at a random moment, again and again. After each
// kill every file must still read as a whole, and hold either what it held before the save that
// was under way or what that save wrote, never anything in between and never less.
//
// The writer is this same program started with "--crash-writer <data folder>": it tells on its
// standard output when each save begins and ends, so the test knows which saves a kill can have
// interrupted.

#include <QtTest>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <map>
#include <optional>

#include "storage/business_profile.h"
#include "storage/counter_file.h"
#include "storage/customers.h"
#include "storage/history.h"
#include "storage/json_file.h"

namespace {

const QString kWriterOption = QStringLiteral("--crash-writer");
const QString kInvoice = QStringLiteral("Invoice");

// The four kinds of save, by the letter the writer reports them with.
enum class Kind { profile, customers, history, counter };
constexpr std::array<Kind, 4> kKinds
    = { Kind::profile, Kind::customers, Kind::history, Kind::counter };

char letter(Kind kind)
{
    switch (kind) {
    case Kind::profile:
        return 'P';
    case Kind::customers:
        return 'C';
    case Kind::history:
        return 'H';
    case Kind::counter:
        return 'N';
    }
    return '?';
}

QString text_of(Kind kind)
{
    switch (kind) {
    case Kind::profile:
        return QStringLiteral("business profile");
    case Kind::customers:
        return QStringLiteral("saved customers");
    case Kind::history:
        return QStringLiteral("receipt history");
    case Kind::counter:
        return QStringLiteral("invoice counter");
    }
    return {};
}

struct Files {
    QString profile;
    QString customers;
    QString history;
    QString counter;
};

Files files_in(const QString &folder)
{
    const QDir dir(folder);
    return { dir.filePath(kProfileFileName), dir.filePath(kCustomersFileName),
        dir.filePath(kHistoryFileName),
        dir.filePath(counter_file_name(document_prefix(kInvoice))) };
}

// Version n of each file's content. The profile carries a long note so that a save takes long
// enough to be caught in the middle.
BusinessProfile profile_version(int n)
{
    BusinessProfile profile;
    profile.business_name = QStringLiteral("Business %1").arg(n);
    profile.tagline = QStringLiteral("Tagline %1").arg(n);
    profile.receipt_notes = QString(200'000, QChar(u'a' + n % 26)) + QString::number(n);
    profile.show_payment_details = n % 2 == 1;
    return profile;
}

QString customer_name(int n)
{
    return QStringLiteral("Customer %1").arg(n, 6, 10, QLatin1Char('0'));
}

HistoryRecord history_version(int n)
{
    HistoryRecord record;
    record.generated_at = QStringLiteral("2025-01-31 17:45:02");
    record.invoice_number = QStringLiteral("INV-%1").arg(n, 4, 10, QLatin1Char('0'));
    record.document_type = QStringLiteral("INVOICE");
    record.customer_name = customer_name(n);
    record.currency_symbol = QStringLiteral("\u20A6");
    record.subtotal = QString::number(n) + QStringLiteral(".00");
    return record;
}

// What a file holds, as the number of the last save whose content it shows: 0 for a file that
// does not exist yet, nothing when the content is not any version a save ever wrote.
struct State {
    std::optional<int> version;
    QString problem;
};

State fail(const QString &problem)
{
    return { std::nullopt, problem };
}

State profile_state(const QString &path)
{
    if (!QFileInfo::exists(path))
        return { 0, {} };
    const JsonReadResult read = read_json_file(path);
    if (!read.ok())
        return fail(QStringLiteral("not readable JSON: ") + read.error);
    const ProfileRead profile = business_profile_from_json(read.value);
    if (!profile.ok())
        return fail(profile.error);
    bool number = false;
    const int n = profile.profile.business_name.section(u' ', 1).toInt(&number);
    if (!number || !(prepared_for_saving(profile_version(n)) == profile.profile))
        return fail(QStringLiteral("a profile that no save wrote"));
    return { n, {} };
}

State customers_state(const QString &path)
{
    if (!QFileInfo::exists(path))
        return { 0, {} };
    const CustomersRead read = read_customers(path);
    if (read.damaged())
        return fail(QStringLiteral("not a readable list: ") + read.source.error);
    for (size_t i = 0; i < read.records.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        if (read.records[i].name() != customer_name(n)
            || read.records[i].phone() != QString::number(n))
            return fail(QStringLiteral("record %1 is not the customer saved %1th").arg(n));
    }
    return { static_cast<int>(read.records.size()), {} };
}

State history_state(const QString &path)
{
    if (!QFileInfo::exists(path))
        return { 0, {} };
    const JsonReadResult read = read_json_file(path);
    if (!read.ok() || !read.value.is_array())
        return fail(QStringLiteral("not a readable list: ") + read.error);
    for (size_t i = 0; i < read.value.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        if (read.value[i] != history_record_json(history_version(n)))
            return fail(QStringLiteral("record %1 is not the one appended %1th").arg(n));
    }
    if (json_file_bytes(read.value) != read.raw)
        return fail(QStringLiteral("not in the files' own form"));
    return { static_cast<int>(read.value.size()), {} };
}

// Draws made so far: the file holds the next number, so one less.
State counter_state(const QString &path)
{
    if (!QFileInfo::exists(path))
        return { 0, {} };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QByteArray content = file.readAll();
    const auto number = read_counter(content);
    if (!number || number->negative)
        return fail(QStringLiteral("holds \"%1\"").arg(QString::fromLatin1(content.left(40))));
    return { number->digits.toInt() - 1, {} };
}

State state_of(Kind kind, const Files &files)
{
    switch (kind) {
    case Kind::profile:
        return profile_state(files.profile);
    case Kind::customers:
        return customers_state(files.customers);
    case Kind::history:
        return history_state(files.history);
    case Kind::counter:
        return counter_state(files.counter);
    }
    return fail(QStringLiteral("unknown file"));
}

void report(Kind kind, char edge, int n)
{
    std::printf("%c %c %d\n", edge, letter(kind), n);
    std::fflush(stdout);
}

// The writer: carries on from whatever the files hold, saving each in turn, until it is killed.
int run_writer(const QString &folder)
{
    const Files files = files_in(folder);
    std::map<Kind, int> next;
    for (Kind kind : kKinds) {
        const State state = state_of(kind, files);
        if (!state.version) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(text_of(kind)), qPrintable(state.problem));
            return 2;
        }
        next[kind] = *state.version + 1;
    }
    for (;;) {
        for (Kind kind : kKinds) {
            const int n = next[kind];
            report(kind, 'B', n);
            bool ok = false;
            switch (kind) {
            case Kind::profile:
                ok = write_json_file(
                    files.profile, business_profile_json(prepared_for_saving(profile_version(n))))
                         .ok();
                break;
            case Kind::customers: {
                const CustomersRead before = read_customers(files.customers);
                CustomerList records = before.records;
                save_customer_into(records, customer_name(n), QString::number(n));
                ok = replace_customers_file(
                    files.customers, before, records, QDateTime::currentDateTime())
                         .ok();
                break;
            }
            case Kind::history:
                ok = append_history_record(files.history, history_version(n)).ok();
                break;
            case Kind::counter: {
                const DocumentNumberResult drawn = draw_next_document_number(folder, kInvoice);
                ok = drawn.ok()
                    && drawn.number == QStringLiteral("INV-%1").arg(n, 4, 10, QLatin1Char('0'));
                break;
            }
            }
            if (!ok) {
                std::fprintf(stderr, "saving the %s failed\n", qPrintable(text_of(kind)));
                return 3;
            }
            report(kind, 'E', n);
            ++next[kind];
        }
    }
}

struct Progress {
    int begun = 0; // the last save that began
    int ended = 0; // the last save that ended
};

// What the writer said before it was killed; a line cut off by the kill is not counted.
std::map<Kind, Progress> progress_of(const QByteArray &output)
{
    std::map<Kind, Progress> progress;
    const qsizetype complete = output.lastIndexOf('\n');
    for (const QByteArray &line : output.left(complete + 1).split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 3)
            continue;
        for (Kind kind : kKinds) {
            if (parts[1].size() == 1 && parts[1][0] == letter(kind)) {
                Progress &p = progress[kind];
                (parts[0] == "B" ? p.begun : p.ended) = parts[2].toInt();
            }
        }
    }
    return progress;
}

int setting(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT

private slots:
    void killed_writer_leaves_old_or_new_content();
};

void TestCrashSafety::killed_writer_leaves_old_or_new_content()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Files files = files_in(dir.path());
    // Bounded by both a number of kills and a time, so that the test stays well under a minute
    // on any machine; LEDGERINE_CRASH_KILLS runs it longer.
    const int kills_wanted = setting("LEDGERINE_CRASH_KILLS", 300);
    const int seconds = setting("LEDGERINE_CRASH_SECONDS", 40);
    QRandomGenerator random(20250131);

    std::map<Kind, int> known; // versions verified after the last kill
    for (Kind kind : kKinds)
        known[kind] = 0;
    int kills = 0;
    int kills_during_save = 0;
    std::map<Kind, int> interrupted; // kills that landed inside a save of each file
    QElapsedTimer clock;
    clock.start();
    while (kills < kills_wanted && clock.elapsed() < seconds * 1000) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::SeparateChannels);
        writer.start(QCoreApplication::applicationFilePath(), { kWriterOption, dir.path() });
        QVERIFY2(writer.waitForStarted(10'000), qPrintable(writer.errorString()));
        // Once it is saving, let it run for a random while, then kill it without warning.
        QByteArray output;
        while (!output.contains('\n') && writer.state() == QProcess::Running) {
            writer.waitForReadyRead(10'000);
            output += writer.readAllStandardOutput();
        }
        QTest::qSleep(static_cast<int>(random.bounded(60)));
        QVERIFY2(writer.state() == QProcess::Running, writer.readAllStandardError().constData());
        writer.kill(); // SIGKILL: no handler, no flushing, no clean-up
        QVERIFY(writer.waitForFinished(10'000));
        output += writer.readAllStandardOutput();
        ++kills;

        const std::map<Kind, Progress> progress = progress_of(output);
        bool in_save = false;
        for (Kind kind : kKinds) {
            const Progress p = progress.count(kind) ? progress.at(kind) : Progress {};
            const int before = p.ended > 0 ? p.ended : known[kind];
            const bool cut = p.begun > p.ended;
            if (cut) {
                in_save = true;
                ++interrupted[kind];
            }
            const State state = state_of(kind, files);
            QVERIFY2(state.version.has_value(),
                qPrintable(QStringLiteral("after kill %1 the %2 file is damaged: %3")
                               .arg(kills)
                               .arg(text_of(kind), state.problem)));
            // The old content, or the new content of the save that was cut short.
            const bool old_content = *state.version == before;
            const bool new_content = cut && *state.version == p.begun;
            QVERIFY2(old_content || new_content,
                qPrintable(QStringLiteral("after kill %1 the %2 file shows save %3; "
                                          "expected %4%5")
                               .arg(kills)
                               .arg(text_of(kind))
                               .arg(*state.version)
                               .arg(before)
                               .arg(cut ? QStringLiteral(" or %1").arg(p.begun) : QString())));
            known[kind] = *state.version;
        }
        if (in_save)
            ++kills_during_save;
    }

    // A kill may leave behind the unfinished temporary file of the save it interrupted.
    const QStringList names = QDir(dir.path()).entryList(QDir::Files);
    qInfo("%d kills survived with nothing lost (%d of them during a save: profile %d, customers "
          "%d, history %d, counter %d); saves completed: profile %d, customers %d, history %d, "
          "counter %d; files in the data folder: %s",
        kills, kills_during_save, interrupted[Kind::profile], interrupted[Kind::customers],
        interrupted[Kind::history], interrupted[Kind::counter], known[Kind::profile],
        known[Kind::customers], known[Kind::history], known[Kind::counter],
        qPrintable(names.join(QStringLiteral(", "))));
    // No file was ever found damaged, so none was ever kept aside.
    QVERIFY2(names.filter(QStringLiteral(".corrupt-")).isEmpty(), qPrintable(names.join(u' ')));
    QVERIFY(kills >= 20);
    QVERIFY2(kills_during_save * 2 >= kills, "most kills should land inside a save");
    for (Kind kind : kKinds)
        QVERIFY2(known[kind] > 0, qPrintable(text_of(kind) + QStringLiteral(" was never saved")));
}

int main(int argc, char **argv)
{
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == kWriterOption)
        return run_writer(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestCrashSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_crash_safety.moc"
