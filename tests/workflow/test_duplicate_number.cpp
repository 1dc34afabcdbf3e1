// A number kept in the form from the last document: generation asks before a second document
// takes a number the history already gives to another one, and only then.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "storage/history.h"
#include "support_generation.h"

namespace {

// Passed in wherever the time is needed, so results do not depend on the day the tests run.
const QDateTime kNow(QDate(2026, 12, 22), QTime(9, 30, 0));

// The document that INV-0001 was first issued for: Ada Okafor, 3,226.07.
ReceiptForm first_form()
{
    // The name is left in lower case on purpose: the history stores it as "Ada Okafor", so a
    // comparison with the name as typed would take the same document for another.
    ReceiptForm form = filled_form();
    form.customer.name = QStringLiteral("ada okafor");
    form.header.number = QStringLiteral("INV-0001");
    form.header.date = QDate(2026, 12, 21);
    form.totals.gross_total = QStringLiteral("3,226.07");
    return form;
}

// States of the history file before generation: not there, holding one record, or cut off in the
// middle of a record.
enum class History { none, issued, damaged };

// The base constructor has already made the data folder by the time this body runs; without it the
// history file could not be written.
struct Places : ScratchPlaces {
    explicit Places(History history)
    {
        if (history == History::issued)
            add_record(first_form(), QStringLiteral("/old/receipt_1.png"));
        if (history == History::damaged) {
            QFile file(places.history_file);
            if (file.open(QIODevice::WriteOnly))
                file.write("[{\"invoice_number\": \"INV-0001\", ");
        }
    }
    // Records go in through the history's own functions, so they have the same shape as generated
    // ones. The PDF path is the image path with .pdf added, as in /old/receipt_1.png.pdf.
    void add_record(const ReceiptForm &form, const QString &png)
    {
        const HistoryRecord record = history_record_of(
            form, form.header.number.trimmed(), { png, png + QStringLiteral(".pdf") }, kNow);
        // On failure the macro marks the test as failed but returns from this helper only, so the
        // calling test goes on.
        QVERIFY(append_history_record(places.history_file, record, kNow).ok());
    }
    // The marker keeps a missing file apart from an empty one, so a file that appears during
    // generation counts as a change.
    QByteArray history_bytes() const
    {
        QFile file(places.history_file);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The scratch places do not create the output folder, so its absence means that generation
    // never got as far as writing there.
    bool no_output() const { return !QDir(places.output_folder).exists(); }
};

// Remembers every question and gives the scripted answer.
struct Asker {
    // The default is No; a test that wants the document to be made sets this first.
    bool answer = false;
    QStringList numbers;
    std::vector<HistoryRecord> earlier;

    ConfirmDuplicateNumber callback()
    {
        // The callback holds a pointer to this object, which must therefore stay in place until
        // generation is over. The answer is read at the moment of the question, not when the
        // callback is made.
        return [this](const QString &number, const HistoryRecord &record) {
            numbers << number;
            earlier.push_back(record);
            return answer;
        };
    }
};

} // namespace

class TestDuplicateNumber : public QObject {
    Q_OBJECT

private slots:
    void asks_only_for_another_document_data();
    void asks_only_for_another_document();
    void yes_generates_with_the_same_number();
    void names_the_latest_earlier_document();
};

void TestDuplicateNumber::asks_only_for_another_document_data()
{
    QTest::addColumn<int>("history");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("gross_total");
    QTest::addColumn<bool>("asked");

    // The enum travels through the table as an int and is turned back in the test.
    const auto issued = int(History::issued);
    const QString ada = QStringLiteral("ada okafor");
    const QString total = QStringLiteral("3,226.07");
    QTest::newRow("same document again")
        << issued << QStringLiteral("INV-0001") << ada << total << false;
    // Case and surplus blanks are evened out before names are compared, so this is still the same
    // customer and no question comes.
    QTest::newRow("same name once cased") << issued << QStringLiteral("INV-0001")
                                          << QStringLiteral("  ADA   okafor ") << total << false;
    QTest::newRow("other customer")
        << issued << QStringLiteral("INV-0001") << QStringLiteral("Bola Ade") << total << true;
    // A difference of 0.01 is enough to make it another document.
    QTest::newRow("other total") << issued << QStringLiteral("INV-0001") << ada
                                 << QStringLiteral("3,226.08") << true;
    // The number is trimmed before the lookup, so the blanks do not hide the match.
    QTest::newRow("number typed with spaces")
        << issued << QStringLiteral("  INV-0001 ") << QStringLiteral("Bola Ade") << total << true;
    // Numbers are matched with their letter case, unlike names, so this counts as a new number.
    QTest::newRow("number in other letter case")
        << issued << QStringLiteral("inv-0001") << QStringLiteral("Bola Ade") << total << false;
    QTest::newRow("new number") << issued << QStringLiteral("INV-0002")
                                << QStringLiteral("Bola Ade") << total << false;
    // With nothing typed, generation draws a number itself and has nothing to ask about.
    QTest::newRow("empty number is drawn")
        << issued << QString() << QStringLiteral("Bola Ade") << total << false;
    QTest::newRow("no history") << int(History::none) << QStringLiteral("INV-0001")
                                << QStringLiteral("Bola Ade") << total << false;
    // A history that cannot be read must not block the work: no question is asked and the document
    // is still generated.
    QTest::newRow("damaged history") << int(History::damaged) << QStringLiteral("INV-0001")
                                     << QStringLiteral("Bola Ade") << total << false;
}

void TestDuplicateNumber::asks_only_for_another_document()
{
    QFETCH(int, history);
    QFETCH(QString, number);
    QFETCH(QString, customer);
    QFETCH(QString, gross_total);
    QFETCH(bool, asked);

    Places p { History(history) };
    // Must be read before generating, as both outcomes below are judged against it.
    const QByteArray history_before = p.history_bytes();
    ReceiptForm form = first_form();
    form.header.number = number;
    form.customer.name = customer;
    form.totals.gross_total = gross_total;
    Asker asker; // answers No

    const GenerationOutcome outcome
        = generate_document(form, kNow, p.places, p.logos, asker.callback());

    // One question at most, even though generation may look at several records.
    QCOMPARE(asker.numbers.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(asker.numbers.front(), number.trimmed());
        QCOMPARE(asker.earlier.front().customer_name, QStringLiteral("Ada Okafor"));
        // Saying No must leave no trace: the history keeps its exact bytes and no output folder
        // appears.
        QCOMPARE(outcome.kind, GenerationOutcome::Kind::duplicate_declined);
        QCOMPARE(p.history_bytes(), history_before);
        QVERIFY(p.no_output());
    } else {
        QCOMPARE(outcome.kind, GenerationOutcome::Kind::generated);
        QVERIFY(p.history_bytes() != history_before);
    }
}

void TestDuplicateNumber::yes_generates_with_the_same_number()
{
    Places p(History::issued);
    ReceiptForm form = first_form();
    form.customer.name = QStringLiteral("Bola Ade");
    Asker asker;
    asker.answer = true;

    const GenerationOutcome outcome
        = generate_document(form, kNow, p.places, p.logos, asker.callback());

    QCOMPARE(asker.numbers, QStringList { QStringLiteral("INV-0001") });
    QVERIFY(outcome.ok());
    const Json history = read_json_file(p.places.history_file).value;
    // The earlier record stays and the new one follows it, so the history holds the same number
    // twice, the later document at index 1.
    QCOMPARE(history.size(), 2u);
    QCOMPARE(history[1]["invoice_number"].get<std::string>(), "INV-0001");
    QCOMPARE(history[1]["customer_name"].get<std::string>(), "Bola Ade");
}

void TestDuplicateNumber::names_the_latest_earlier_document()
{
    // The history ends up with three records: INV-0001, INV-0001 for another customer, then
    // INV-0002. The newest record of all has a different number and must be passed over.
    Places p(History::issued);
    ReceiptForm later = first_form();
    later.customer.name = QStringLiteral("Chidi Eze");
    later.header.date = QDate(2026, 12, 22);
    later.totals.gross_total = QStringLiteral("10.00");
    p.add_record(later, QStringLiteral("/old/receipt_2.png"));
    ReceiptForm other = first_form();
    other.header.number = QStringLiteral("INV-0002");
    p.add_record(other, QStringLiteral("/old/receipt_3.png"));

    // The same document is in the history, yet the question still comes, because only the latest
    // record with this number is compared.
    ReceiptForm form = first_form(); // Ada's document again, but Chidi's is the latest INV-0001
    Asker asker;
    generate_document(form, kNow, p.places, p.logos, asker.callback());

    // The outcome is ignored, as the default answer is No and only the record handed to the
    // question matters here.
    QCOMPARE(asker.earlier.size(), 1u);
    const HistoryRecord &named = asker.earlier.front();
    QCOMPARE(named.customer_name, QStringLiteral("Chidi Eze"));
    // The history keeps the date as day/month/year text and the currency as its symbol, so these
    // are compared as strings.
    QCOMPARE(named.invoice_date, QStringLiteral("22/12/2026"));
    QCOMPARE(named.currency_symbol, QStringLiteral("\u20a6"));
    QCOMPARE(named.gross_total, QStringLiteral("10.00"));
    QCOMPARE(named.image_path, QStringLiteral("/old/receipt_2.png"));
}

QTEST_GUILESS_MAIN(TestDuplicateNumber)
#include "test_duplicate_number.moc"
