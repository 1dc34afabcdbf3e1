// The window against a hostile machine: folders it may not write, folders that cannot exist,
// logos that are not pictures or are far too large, and texts far longer than any form needs.
// In every case the command ends with the documented message (or, where none is documented,
// quietly), nothing that was on disk is lost, and the window goes on working.
//
// Tests run as root in CI, where permission bits do not stop writes; the rows that rely on them
// are skipped there with a message, and the same failures are made real in a way that holds for
// root too: a folder standing where a file must be written, a file where a folder must be.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

#include <zlib.h>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

#include "app/prompter.h"
#include "app/receipt_app.h"
#include "support_fixture.h"

namespace {

// Runaway work (a step that grows with the square of a text's length) would take minutes here;
// the real figures are printed with each row.
constexpr qint64 kRunawayMs = 60'000;

// Takes write permission away from a folder and gives it back when it goes out of scope.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString path)
        : path_(std::move(path))
    {
        QFile::setPermissions(path_,
            QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                | QFileDevice::ExeGroup);
    }
    ~ReadOnlyFolder()
    {
        QFile::setPermissions(path_,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // False when writing there works all the same, as it does for root.
    bool holds() const
    {
        QFile probe(QDir(path_).filePath(QStringLiteral(".write-probe")));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.close();
        probe.remove();
        return false;
    }

private:
    QString path_;
};

#define SKIP_UNLESS_READ_ONLY(folder)                                                              \
    if (!(folder).holds())                                                                         \
    QSKIP("this user (root?) can write into a read-only folder; the failures that hold for "       \
          "every user are covered by the other rows")

// An 8-bit-per-channel-free PNG of any size: one bit per pixel, all black, so that even
// 20000 x 20000 pixels fit in a file of some 50 kB.
QByteArray huge_png(quint32 width, quint32 height)
{
    const auto be32 = [](quint32 v) -> QByteArray {
        QByteArray b(4, '\0');
        b[0] = char(v >> 24);
        b[1] = char(v >> 16);
        b[2] = char(v >> 8);
        b[3] = char(v);
        return b;
    };
    const auto chunk = [&](const char *type, const QByteArray &data) -> QByteArray {
        const QByteArray body = QByteArray(type, 4) + data;
        const auto crc = static_cast<quint32>(
            crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
        return be32(quint32(data.size())) + body + be32(crc);
    };
    QByteArray header = be32(width) + be32(height);
    header
        += QByteArray("\x01\x00\x00\x00\x00", 5); // 1 bit, grey, deflate, no filter, no interlace
    const QByteArray row(1 + qsizetype((width + 7) / 8), '\0');
    z_stream stream {};
    deflateInit(&stream, 9);
    QByteArray compressed;
    QByteArray buffer(1 << 16, '\0');
    for (quint32 y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        stream.avail_in = last ? 0 : uInt(row.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(buffer.constData(), buffer.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", compressed)
        + chunk("IEND", {});
}

// A BMP header claiming the size, with no pixels after it.
QByteArray huge_bmp_header(qint32 width, qint32 height)
{
    QByteArray bmp("BM", 2);
    const auto le32 = [](quint32 v) -> QByteArray {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char(v >> (8 * i));
        return b;
    };
    bmp += le32(54) + le32(0) + le32(54);
    bmp += le32(40) + le32(quint32(width)) + le32(quint32(height));
    bmp += QByteArray("\x01\x00\x18\x00", 4) + le32(0) + le32(0) + le32(2835) + le32(2835) + le32(0)
        + le32(0);
    return bmp;
}

long peak_memory_kb()
{
#if defined(Q_OS_UNIX)
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // kilobytes on Linux
#else
    return 0;
#endif
}

// The window with its own output folder and a form that passes every check.
struct Window {
    AppFixture fixture;
    std::unique_ptr<ReceiptApp> app = fixture.make_app();
    QString out = fixture.home_path() + QStringLiteral("/receipts");
    // The fixture's clock stands at 31 January 2025, 17:45:02.
    QString dated() const { return app->output_folder + QStringLiteral("/2025/01-Jan"); }

    Window()
    {
        app->output_folder = out;
        app->business_name_input->setText(QStringLiteral("Adaeze Fabrics"));
        app->customer_name_input->setText(QStringLiteral("Ada Okafor"));
        set_cell(0, 0, QStringLiteral("2"));
        set_cell(0, 1, QStringLiteral("ankara fabric"));
        set_cell(0, 2, QStringLiteral("1,500"));
    }

    ScriptedPrompter &prompter() { return *fixture.prompter; }
    ScriptedPrompter::Message said() { return prompter().last(); }

    void set_cell(int row, int column, const QString &text)
    {
        app->items_table->setItem(row, column, new QTableWidgetItem(text));
    }

    void generate()
    {
        prompter().clear();
        app->generate_btn->click();
    }

    // Generates and says whether the page was drawn and written.
    bool generated()
    {
        generate();
        return said().title == QLatin1String("Success") && page_is_written();
    }

    bool page_is_written() const
    {
        const QImage page(app->last_generated_image_path);
        return page.size() == QSize(1400, 1980)
            && QFileInfo(app->last_generated_pdf_path).size() > 0;
    }
};

// The critical generation message with a reason after its first line.
bool is_generation_failure(const ScriptedPrompter::Message &message)
{
    const QString lead = QStringLiteral("Could not generate receipt.\n");
    return message.kind == QLatin1String("critical") && message.text.startsWith(lead)
        && message.text.size() > lead.size();
}

} // namespace

class FaultTest : public QObject {
    Q_OBJECT

private slots:
    void data_files_blocked_by_folders();
    void read_only_data_folder();
    void read_only_output_folder();
    void output_folder_that_cannot_be_created_data();
    void output_folder_that_cannot_be_created();
    void settings_name_a_folder_that_cannot_be_created();
    void logo_that_is_not_a_picture_data();
    void logo_that_is_not_a_picture();
    void huge_logo_data();
    void huge_logo();
    void long_notes_data();
    void long_notes();
    void long_quantity_data();
    void long_quantity();
    void messages_show_markup_as_text();
};

// Folders where the profile, the history and the counter must be written: every command that
// writes them fails with its message, nothing already on disk is harmed, and the window goes on.
void FaultTest::data_files_blocked_by_folders()
{
    Window w;
    for (const QString &file : { w.app->profile_file, w.app->history_file })
        QVERIFY(QDir().mkpath(file));
    QVERIFY(QDir().mkpath(QDir(w.app->data_folder).filePath(QStringLiteral("inv_counter.txt"))));
    QVERIFY(
        write_file_bytes(QDir(w.app->profile_file).filePath(QStringLiteral("inside.txt")), "kept"));

    w.prompter().clear();
    w.app->save_profile_btn->click();
    QCOMPARE(w.said().title, QStringLiteral("Save Error"));
    QVERIFY(w.said().text.startsWith(QStringLiteral("Could not save profile.\n")));
    QVERIFY(w.said().text.size() > QStringLiteral("Could not save profile.\n").size());
    QCOMPARE(file_bytes(QDir(w.app->profile_file).filePath(QStringLiteral("inside.txt"))),
        QByteArrayLiteral("kept"));

    // No number can be drawn: the user is told why and nothing is written.
    w.generate();
    QCOMPARE(w.said().kind, QStringLiteral("critical"));
    QCOMPARE(w.said().title, QStringLiteral("Document Number Error"));
    QVERIFY(!QFileInfo::exists(w.out));

    // With a number typed, the documents are made; the history cannot be appended to a folder,
    // and the message says where the documents are.
    w.app->invoice_number_input->setText(QStringLiteral("INV-0100"));
    w.generate();
    QVERIFY(w.page_is_written());
    const auto &messages = w.prompter().messages;
    const bool succeeded = std::any_of(messages.begin(), messages.end(),
        [](const auto &m) { return m.title == QLatin1String("Success"); });
    if (succeeded) {
        // The folder was taken for an unreadable history: moved aside whole, said so, and a
        // new history started.
        QCOMPARE(w.said().title, QStringLiteral("Damaged File Kept"));
        QVERIFY(QFileInfo(w.app->history_file).isFile());
        const QStringList kept = QDir(w.app->data_folder)
                                     .entryList({ QStringLiteral("receipt_history.corrupt-*") },
                                         QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(kept.size(), 1);
    } else {
        QVERIFY2(is_generation_failure(w.said()), qPrintable(w.said().text));
        QVERIFY(w.said().text.contains(w.app->last_generated_pdf_path));
    }

    // Once the obstacles are gone the same window works again.
    QVERIFY(QDir(w.app->profile_file).removeRecursively());
    w.prompter().clear();
    w.app->save_profile_btn->click();
    QCOMPARE(w.said().title, QStringLiteral("Profile Saved"));
}

void FaultTest::read_only_data_folder()
{
    Window w;
    const QByteArray profile = "{\"business_name\": \"Old Name\"}";
    QVERIFY(write_file_bytes(w.app->profile_file, profile));
    QVERIFY(write_file_bytes(w.app->customers_file, "[{\"name\": \"Bola\", \"phone\": \"1\"}]"));
    const ReadOnlyFolder locked(w.app->data_folder);
    SKIP_UNLESS_READ_ONLY(locked);

    w.prompter().clear();
    w.app->save_profile_btn->click();
    QCOMPARE(w.said().title, QStringLiteral("Save Error"));
    QCOMPARE(file_bytes(w.app->profile_file), profile);

    // Saving a customer ends without a confirmation, and the fields keep what was typed.
    w.prompter().clear();
    w.app->save_customer_btn->click();
    for (const ScriptedPrompter::Message &m : w.prompter().messages)
        QVERIFY2(m.title != QLatin1String("Saved"), qPrintable(m.text));
    QCOMPARE(w.app->customer_name_input->text(), QStringLiteral("Ada Okafor"));
    QVERIFY(file_bytes(w.app->customers_file).contains("Bola"));

    w.generate();
    QCOMPARE(w.said().title, QStringLiteral("Document Number Error"));

    w.app->invoice_number_input->setText(QStringLiteral("INV-0100"));
    w.generate();
    QVERIFY2(is_generation_failure(w.said()), qPrintable(w.said().text));
    QVERIFY(w.page_is_written());
    QVERIFY(!QFileInfo::exists(w.app->history_file));

    w.app->toggle_theme(); // the settings cannot be written either: nothing to say
}

void FaultTest::read_only_output_folder()
{
    Window w;
    QVERIFY(QDir().mkpath(w.out));
    {
        const ReadOnlyFolder locked(w.out);
        SKIP_UNLESS_READ_ONLY(locked);
        w.generate();
        QVERIFY2(is_generation_failure(w.said()), qPrintable(w.said().text));
        QVERIFY(w.app->last_generated_image_path.isEmpty());
        QVERIFY(!QFileInfo::exists(w.app->history_file));
    }
    QVERIFY(w.generated());
}

void FaultTest::output_folder_that_cannot_be_created_data()
{
    QTest::addColumn<QString>("relative"); // below the test's HOME
    QTest::addColumn<QString>("absolute");
    QTest::newRow("inside a file") << QStringLiteral("a file/receipts") << QString();
    QTest::newRow("year folder is a file") << QStringLiteral("receipts") << QString();
    QTest::newRow("name too long") << QStringLiteral("receipts/") + QString(300, u'n') << QString();
#if defined(Q_OS_LINUX)
    QTest::newRow("inside /proc") << QString() << QStringLiteral("/proc/ledgerine-receipts");
#endif
}

// Generation fails with its message and writes nothing; so does every later attempt, until the
// folder can be made; archiving and opening the folder end without a message.
void FaultTest::output_folder_that_cannot_be_created()
{
    QFETCH(QString, relative);
    QFETCH(QString, absolute);
    Window w;
    QVERIFY(write_file_bytes(w.fixture.home_path() + QStringLiteral("/a file"), "not a folder"));
    QVERIFY(write_file_bytes(w.out + QStringLiteral("/2025"), "not a folder"));
    w.app->output_folder = absolute.isEmpty() ? w.fixture.home_path() + u'/' + relative : absolute;

    w.generate();
    QVERIFY2(is_generation_failure(w.said()), qPrintable(w.said().text));
    QVERIFY(w.app->last_generated_image_path.isEmpty());
    QVERIFY(!QFileInfo::exists(w.app->history_file));

    w.prompter().clear();
    w.fixture.prompter->question_answers.push_back(true);
    w.app->archive_old_receipts();
    w.app->open_output_folder();
    for (const ScriptedPrompter::Message &m : w.prompter().messages)
        QVERIFY2(m.kind == QLatin1String("question"), qPrintable(m.title + u':' + m.text));
    // The output folder is opened only when it exists (its month folder may still be blocked).
    QCOMPARE(
        w.fixture.opener->opened_paths.size(), QFileInfo(w.app->output_folder).isDir() ? 1 : 0);

    w.app->output_folder = w.fixture.home_path() + QStringLiteral("/elsewhere");
    QVERIFY(w.generated());
}

// The window starts, says nothing it cannot say yet, and keeps the problem for after start-up.
void FaultTest::settings_name_a_folder_that_cannot_be_created()
{
    AppFixture fixture;
    const QString blocker = fixture.home_path() + QStringLiteral("/a file");
    QVERIFY(write_file_bytes(blocker, "not a folder"));
    const QString settings
        = QStringLiteral("{\"output_folder\": \"%1/out\", \"theme\": \"dark\"}").arg(blocker);
    QVERIFY(write_file_bytes(
        QDir(fixture.default_data_folder()).filePath(QStringLiteral("app_settings.json")),
        settings.toUtf8()));
    const std::unique_ptr<ReceiptApp> app = fixture.make_app();
    QCOMPARE(app->output_folder, blocker + QStringLiteral("/out"));
    QCOMPARE(app->current_theme, QStringLiteral("dark"));
    QCOMPARE(app->startup_folder_problems.size(), 1);
    QVERIFY(fixture.prompter->messages.empty());
}

void FaultTest::logo_that_is_not_a_picture_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("folder");
    QTest::newRow("text named .png") << QByteArrayLiteral("hello, I am text") << false;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("cut-off PNG") << huge_png(64, 64).left(40) << false;
    QTest::newRow("PNG signature only") << QByteArray("\x89PNG\r\n\x1a\n", 8) << false;
    QTest::newRow("a folder") << QByteArray() << true;
}

// The logo is left out without a message; the page is exactly the page without a logo.
void FaultTest::logo_that_is_not_a_picture()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, folder);
    Window w;
    QVERIFY(w.generated());
    const QImage without_logo(w.app->last_generated_image_path);

    const QString logo = w.fixture.home_path() + QStringLiteral("/logo.png");
    QVERIFY(folder ? QDir().mkpath(logo) : write_file_bytes(logo, content));
    w.fixture.prompter->file_answers.push_back(logo);
    w.app->upload_logo_btn->click();
    QVERIFY(w.prompter().messages.empty() || w.said().kind != QLatin1String("critical"));

    QVERIFY(w.generated());
    QCOMPARE(QImage(w.app->last_generated_image_path), without_logo);
}

void FaultTest::huge_logo_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("20000 x 20000 PNG") << huge_png(20000, 20000);
    QTest::newRow("1 x 100000 PNG") << huge_png(1, 100000);
    // Small enough to be read (just under the pixel limit); it must still be fitted, not hoarded.
    QTest::newRow("6000 x 5000 PNG") << huge_png(6000, 5000);
    QTest::newRow("30000000 x 1 PNG") << huge_png(30'000'000, 1);
    QTest::newRow("20000 x 20000 BMP header") << huge_bmp_header(20000, 20000);
}

// A picture too large to be a logo is refused from its header, before any pixel is decoded:
// no crash, no gigabytes, the logo left out.
void FaultTest::huge_logo()
{
    QFETCH(QByteArray, content);
    Window w;
    const QString logo = w.fixture.home_path() + QStringLiteral("/logo.png");
    QVERIFY(write_file_bytes(logo, content));
    const long memory_before = peak_memory_kb();

    w.fixture.prompter->file_answers.push_back(logo);
    w.app->upload_logo_btn->click();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(w.generated());
    const qint64 elapsed = timer.elapsed();
    const long grown_mb = (peak_memory_kb() - memory_before) / 1024;
    qInfo("generation with the logo: %lld ms, peak memory grew by %ld MB", elapsed, grown_mb);
    QVERIFY2(grown_mb < 1024, "the picture was decoded in full");
}

void FaultTest::long_notes_data()
{
    QTest::addColumn<QString>("notes");
    QString words;
    while (words.size() < 1'000'000)
        words += QStringLiteral("Goods sold are not returnable after seven days. ");
    QString lines = words;
    for (qsizetype i = 80; i < lines.size(); i += 81)
        lines[i] = u'\n';
    QTest::newRow("1 MB of words on one line") << words;
    QTest::newRow("1 MB over many lines") << lines;
    QTest::newRow("1 MB without a blank") << QString(1'000'000, u'x');
}

// The page is drawn and written; the notes box shows what fits.
void FaultTest::long_notes()
{
    QFETCH(QString, notes);
    Window w;
    w.app->receipt_notes_input->setPlainText(notes);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(w.generated());
    qInfo("generated in %lld ms", timer.elapsed());
    QVERIFY2(timer.elapsed() < kRunawayMs, "generation took minutes");
}

void FaultTest::long_quantity_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("generates");
    QTest::newRow("100,000 letters") << QString(100'000, u'x') << true;
    QTest::newRow("100,000 characters with blanks")
        << QStringLiteral("12 ab ").repeated(16'667) << true;
    // Read as a number it overflows: the amount is not finite, which generation refuses.
    QTest::newRow("100,000 digits") << QString(100'000, u'9') << false;
}

void FaultTest::long_quantity()
{
    QFETCH(QString, quantity);
    QFETCH(bool, generates);
    Window w;
    w.set_cell(0, 0, quantity);
    QElapsedTimer timer;
    timer.start();
    if (generates) {
        QVERIFY2(w.generated(), qPrintable(w.said().title + u':' + w.said().text));
    } else {
        w.generate();
        QCOMPARE(w.said().kind, QStringLiteral("warning"));
        QCOMPARE(w.said().title, QStringLiteral("Invalid Number"));
        QVERIFY(!QFileInfo::exists(w.out));
    }
    qInfo("done in %lld ms", timer.elapsed());
    QVERIFY2(timer.elapsed() < kRunawayMs, "generation took minutes");
}

// Typed text reaches message boxes and labels; shown as markup, an <img> tag in a customer name
// would make Qt read the file it names (/dev/zero until memory runs out, a pipe forever).
void FaultTest::messages_show_markup_as_text()
{
    Window w;
    QCOMPARE(w.app->output_folder_label->textFormat(), Qt::PlainText);
    QCOMPARE(w.app->data_folder_label->textFormat(), Qt::PlainText);

    const QString typed = QStringLiteral("<b>Ada</b> saved successfully.");
    Qt::TextFormat shown_as = Qt::AutoText;
    QString shown_text;
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown_as = box->textFormat();
            shown_text = box->text();
            box->done(0);
        }
    });
    closer.start();
    QtPrompter().information(nullptr, QStringLiteral("Saved"), typed);
    QCOMPARE(shown_text, typed);
    QCOMPARE(shown_as, Qt::PlainText);
}

QTEST_MAIN(FaultTest)
#include "test_faults.moc"
