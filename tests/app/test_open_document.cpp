// "Open Document…" and the history's "Export CSV…", driven through their buttons, and what a
// PDF generated through the window tells other programs.

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>

#include "app/form_binding.h"
#include "app/receipt_app.h"
#include "app/receipt_history_dialog.h"
#include "render/pdf_writer.h"
#include "render/receipt_page.h"
#include "storage/bounded_read.h"
#include "storage/document_json.h"
#include "support_fixture.h"
#include "workflow/page_from_form.h"

namespace {

// Runs the command; while it waits in the history dialog, `inside` acts on the dialog, which is
// closed afterwards. False when no dialog was shown.
bool in_history_dialog(ReceiptApp &app, const std::function<void(ReceiptHistoryDialog &)> &inside)
{
    bool shown = false;
    int tries = 0;
    // Named and held as a std::function so that it can hand itself to the next timer while no
    // dialog is up.
    std::function<void()> act = [&] {
        auto *dialog = qobject_cast<ReceiptHistoryDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            // 500 tries 10 ms apart wait about 5 seconds for the dialog.
            if (++tries < 500)
                QTimer::singleShot(10, act);
            return;
        }
        shown = true;
        inside(*dialog);
        // Ends the dialog's event loop, so the click below can return.
        dialog->reject();
    };
    // Has to be queued before the click, which blocks as long as the dialog is open; the timer
    // then fires inside the dialog's own event loop.
    QTimer::singleShot(0, act);
    app.history_btn->click();
    return shown;
}

// The window with its output in the test's own HOME and a filled form; the fixture's clock
// stands at 31 January 2025.
struct DocumentFixture {
    // Declared before the window, which is made from it; members are destroyed in reverse order,
    // so the window goes first.
    AppFixture fixture;
    std::unique_ptr<ReceiptApp> app = fixture.make_app();

    DocumentFixture() { app->output_folder = fixture.home_path() + QStringLiteral("/out"); }

    ScriptedPrompter &prompter() { return *fixture.prompter; }

    void fill_form()
    {
        app->business_name_input->setText(QStringLiteral("Adaeze Fabrics"));
        app->tagline_input->setText(QStringLiteral("Fine cloth since 1998"));
        // Stray spaces and mixed case: the PDF title, the page and the CSV are all expected to
        // show Ada Okafor.
        app->customer_name_input->setText(QStringLiteral("  ada   OKAFOR "));
        app->customer_phone_input->setText(QStringLiteral("08012345678"));
        app->template_selector_input->setCurrentText(QStringLiteral("Premium Corporate"));
        app->currency_selector_input->setCurrentText(QStringLiteral("GHS - Ghana Cedi"));
        // A combo box that is not editable ignores a text missing from its list, so the choice is
        // checked before the tests build on it.
        QCOMPARE(app->currency_selector_input->currentText(), QStringLiteral("GHS - Ghana Cedi"));
        // Differs from the clock's date, so a document opened with today's date can be told from
        // one that kept its own.
        app->date_input->setDate(QDate(2025, 1, 20));
        set_cell(0, 0, QStringLiteral("2"));
        set_cell(0, 1, QStringLiteral("ankara fabric"));
        set_cell(0, 2, QStringLiteral("1,500"));
        // Row 1 stays empty between the two items. They add up to 2 x 1,500 + 1 x 250.5 =
        // 3,250.50.
        set_cell(2, 0, QStringLiteral("1"));
        set_cell(2, 1, QStringLiteral("Zo\u00eb's tailoring"));
        set_cell(2, 2, QStringLiteral("250.5"));
        app->vat_percent_input->setText(QStringLiteral("7.5"));
        app->account_name_input->setText(QStringLiteral("Adaeze Fabrics Ltd"));
        app->bank_name_input->setText(QStringLiteral("First Bank"));
        app->show_payment_details_checkbox->setChecked(true);
        app->receipt_notes_input->setPlainText(QStringLiteral("Goods sold are not returnable."));
    }

    void set_cell(int row, int column, const QString &text)
    {
        // The table takes ownership of the new item and deletes the one it replaces.
        app->items_table->setItem(row, column, new QTableWidgetItem(text));
    }

    // Generates and gives the PDF's path, or the empty text when generation failed.
    QString generate()
    {
        // Cleared first, so that last() below can only be a message from this click.
        prompter().clear();
        app->generate_btn->click();
        // The click has no return value, so the title of the window's last message decides whether
        // generation worked.
        return prompter().last().title == QLatin1String("Success") ? app->last_generated_pdf_path
                                                                   : QString();
    }

    void open_document(const QString &path)
    {
        prompter().clear();
        // The answer is queued before the click, since the dialog is asked for while the click
        // runs. An empty path plays a cancelled dialog.
        prompter().file_answers.push_back(path);
        app->open_document_btn->click();
    }

    // Generates one document, then answers the save dialog of the history's "Export CSV…"
    // with `csv`. False when the dialog or its button was not there.
    bool generate_and_export_to(const QString &csv)
    {
        fill_form();
        if (generate().isEmpty())
            return false;
        // Generating shows a message of its own; it is dropped so that the tests count only what
        // the export asks and says.
        prompter().clear();
        prompter().save_answers.push_back(csv);
        bool clicked = false;
        const bool shown = in_history_dialog(*app, [&](ReceiptHistoryDialog &dialog) {
            clicked = dialog.export_csv_btn->text() == QStringLiteral("Export CSV\u2026");
            dialog.export_csv_btn->click();
        });
        return shown && clicked;
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = fixture.home_path() + QLatin1Char('/') + name;
        return write_file_bytes(path, bytes) ? path : QString();
    }
};

QByteArray small_png()
{
    QImage image(14, 20, QImage::Format_RGB888);
    image.fill(Qt::white);
    QByteArray bytes;
    // QBuffer writes straight into the array, so bytes holds the picture once save returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pdf_carrying(const QByteArray &data)
{
    PdfContents contents;
    // A null array means no attachment at all; an empty array that is not null would still be
    // attached.
    if (!data.isNull()) {
        PdfAttachment file;
        file.name = kDocumentDataFileName;
        file.bytes = data;
        contents.attachments.push_back(file);
    }
    // A failed encoding gives empty bytes, so the opening test then meets a different reason and
    // fails.
    return encode_pdf(small_png(), contents).value_or(QByteArray());
}

QString run_tool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // A tool that is missing, runs over 30 seconds or reports an error gives a marker text, so the
    // caller's search fails and prints it.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(tool);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class OpenDocumentTest : public QObject {
    Q_OBJECT

private slots:
    void button_stands_after_the_history_in_the_same_look();
    void generate_open_generate_gives_the_same_page();
    void cancelling_the_dialog_changes_nothing();
    void pdfs_that_cannot_be_opened_leave_the_form_data();
    void pdfs_that_cannot_be_opened_leave_the_form();
    void other_programs_read_the_generated_pdf();
    void export_csv_writes_the_chosen_file();
    void export_csv_tells_why_it_could_not_write();
};

void OpenDocumentTest::button_stands_after_the_history_in_the_same_look()
{
    DocumentFixture f;
    QPushButton *button = f.app->open_document_btn;
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("Open Document\u2026"));
    // Style sheets can pick widgets by object name, so name and style sheet both have to agree for
    // the same look.
    QCOMPARE(button->objectName(), f.app->history_btn->objectName());
    QCOMPARE(button->styleSheet(), f.app->history_btn->styleSheet());
    // The first row of the actions box, whatever way it lays its buttons out.
    QLayout *row = f.app->history_btn->parentWidget()->layout()->itemAt(0)->layout();
    QVERIFY(row);
    QCOMPARE(row->count(), 5);
    QCOMPARE(row->itemAt(2)->widget(), f.app->history_btn);
    QCOMPARE(row->itemAt(3)->widget(), button);
    QCOMPARE(row->itemAt(4)->widget(), f.app->clear_btn);
}

// Takes a form through a PDF and back: the reopened form must equal the first in everything but
// number and date, and must draw the same page.
void OpenDocumentTest::generate_open_generate_gives_the_same_page()
{
    DocumentFixture f;
    f.fill_form();
    const QString first_pdf = f.generate();
    QVERIFY2(!first_pdf.isEmpty(), qPrintable(f.prompter().last().text));
    // Read after generating, when the form already carries the number drawn for it.
    const ReceiptForm generated = read_form(*f.app);
    QCOMPARE(generated.header.number, QStringLiteral("INV-0001"));
    // Loaded before the second generation moves the path to the newer image.
    const QImage first_page(f.app->last_generated_image_path);

    // Empties the form, so that whatever it shows later has come from the PDF.
    f.app->clear_btn->click();
    f.open_document(first_pdf);
    QVERIFY2(f.prompter().messages.empty(), qPrintable(f.prompter().last().text));
    QCOMPARE(f.prompter().dialogs.size(), size_t(1));
    QCOMPARE(f.prompter().dialogs[0].kind, QStringLiteral("open_file"));
    QCOMPARE(f.prompter().dialogs[0].start_dir, f.app->output_folder);

    // A new draft: no number, so the next is drawn, and today's date.
    ReceiptForm reopened = read_form(*f.app);
    QVERIFY(f.app->invoice_number_input->text().isEmpty());
    QCOMPARE(f.app->date_input->date(), QDate(2025, 1, 31));
    // The two differences expected of a new draft are levelled out first, so the comparison covers
    // all the rest of the form.
    reopened.header.number = generated.header.number;
    reopened.header.date = generated.header.date;
    QVERIFY(reopened == generated);

    const QString second_pdf = f.generate();
    QVERIFY2(!second_pdf.isEmpty(), qPrintable(f.prompter().last().text));
    QCOMPARE(f.app->invoice_number_input->text(), QStringLiteral("INV-0002"));
    // The second page with the first one's number and date is the first page, to the pixel.
    ReceiptForm second = read_form(*f.app);
    second.header.date = generated.header.date;
    const Canvas again = draw_receipt_page(page_data_of(second, generated.header.number),
        prepare_page_logos(read_regular_file(second.logo_path, kLogoFileLimit).bytes));
    // Both sides are brought to RGB888, as a loaded PNG may have another pixel format.
    QCOMPARE(again.to_rgb(), first_page.convertToFormat(QImage::Format_RGB888));
}

void OpenDocumentTest::cancelling_the_dialog_changes_nothing()
{
    DocumentFixture f;
    f.fill_form();
    const ReceiptForm before = read_form(*f.app);
    f.open_document(QString());
    // Shows that the dialog did open; otherwise an unchanged form would prove nothing.
    QCOMPARE(f.prompter().dialogs.size(), size_t(1));
    QVERIFY(f.prompter().messages.empty());
    QVERIFY(read_form(*f.app) == before);
}

void OpenDocumentTest::pdfs_that_cannot_be_opened_leave_the_form_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a PDF without the data") << pdf_carrying(
        QByteArray()) << QStringLiteral("The PDF carries no file named ledgerine-document.json.");
    Json later = document_json(ReceiptForm {});
    // The rest is a valid document of an empty form, so only the version can be the reason for
    // refusal.
    later["version"] = 2;
    QTest::newRow("data of a later version")
        << pdf_carrying(json_file_bytes(later))
        << QStringLiteral("The document data is of version 2, from a newer Ledgerine; this "
                          "version reads version 1 only.");
    // The object breaks off after its first entry. Only the start of the message is given, as what
    // follows depends on the damage.
    QTest::newRow("damaged data") << pdf_carrying("{\"schema\": \"ledgerine-document\", ")
                                  << QStringLiteral("The document data is not readable JSON: ");
    QTest::newRow("not a PDF") << QByteArray("GIF89a, a picture")
                               << QStringLiteral("The PDF could not be read: ");
}

void OpenDocumentTest::pdfs_that_cannot_be_opened_leave_the_form()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    DocumentFixture f;
    f.fill_form();
    // With a number in the form, a failed opening that had already begun a new draft would show as
    // a difference.
    f.app->invoice_number_input->setText(QStringLiteral("INV-0005"));
    const ReceiptForm before = read_form(*f.app);
    const QString path = f.write(QStringLiteral("other.pdf"), bytes);
    QVERIFY(!path.isEmpty());

    f.open_document(path);
    QCOMPARE(f.prompter().messages.size(), size_t(1));
    const ScriptedPrompter::Message said = f.prompter().last();
    QCOMPARE(said.kind, QStringLiteral("warning"));
    QCOMPARE(said.title, QStringLiteral("Open Document Error"));
    const QString start = QStringLiteral("Could not open document.\n") + reason;
    QVERIFY2(said.text.startsWith(start), qPrintable(said.text));
    QVERIFY(read_form(*f.app) == before);
}

void OpenDocumentTest::other_programs_read_the_generated_pdf()
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString pdfdetach = QStandardPaths::findExecutable(QStringLiteral("pdfdetach"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The tools are optional, so their absence skips the test instead of failing it.
    if (pdfinfo.isEmpty() || pdfdetach.isEmpty() || pdftotext.isEmpty())
        QSKIP("poppler-utils (pdfinfo, pdfdetach, pdftotext) is not installed");
    DocumentFixture f;
    f.fill_form();
    const QString pdf = f.generate();
    QVERIFY2(!pdf.isEmpty(), qPrintable(f.prompter().last().text));

    // Asks for ISO dates, so the creation time can be compared whatever the locale; the zone after
    // the seconds is not checked.
    const QString info = run_tool(pdfinfo, { QStringLiteral("-isodates"), pdf });
    const QString version = PdfMetadata::ledgerine_producer();
    // The spaces are pdfinfo's own column padding. The subject is the gross total: 7.5 % of
    // 3,250.50 is 243.79, and both together make 3,494.29.
    const QStringList lines { QStringLiteral("Title:           INVOICE INV-0001 \u2013 Ada Okafor"),
        QStringLiteral("Subject:         GH\u20b53,494.29"),
        QStringLiteral("Author:          Adaeze Fabrics"),
        QStringLiteral("Creator:         ") + version,
        QStringLiteral("Producer:        ") + version,
        QStringLiteral("CreationDate:    2025-01-31T17:45:02") };
    for (const QString &line : lines)
        QVERIFY2(info.contains(line), qPrintable(info));

    const QString attached = run_tool(pdfdetach, { QStringLiteral("-list"), pdf });
    QVERIFY2(attached.contains(QStringLiteral("1: ledgerine-document.json")), qPrintable(attached));

    // The page's texts can be found and copied.
    const QString text = run_tool(pdftotext, { pdf, QStringLiteral("-") });
    for (const QString &drawn : { QStringLiteral("Adaeze Fabrics"), QStringLiteral("INV-0001"),
             QStringLiteral("Ada Okafor"), QStringLiteral("Ankara Fabric"),
             QStringLiteral("Zo\u00eb's Tailoring"), QStringLiteral("GH\u20b5") })
        QVERIFY2(text.contains(drawn), qPrintable(drawn + QStringLiteral(" not in:\n") + text));
}

void OpenDocumentTest::export_csv_writes_the_chosen_file()
{
    DocumentFixture f;
    const QString csv = f.fixture.home_path() + QStringLiteral("/for the accountant.csv");
    QVERIFY(f.generate_and_export_to(csv));

    QCOMPARE(f.prompter().dialogs.size(), size_t(1));
    QCOMPARE(f.prompter().dialogs[0].kind, QStringLiteral("save_file"));
    QCOMPARE(f.prompter().messages.size(), size_t(1));
    QCOMPARE(f.prompter().last().kind, QStringLiteral("information"));
    QCOMPARE(f.prompter().last().text,
        QStringLiteral("Receipt history exported to:\n") + QDir::toNativeSeparators(csv));
    const QByteArray bytes = file_bytes(csv);
    // The three leading bytes are the UTF-8 byte order mark, by which spreadsheet programs
    // recognise the encoding.
    QVERIFY2(bytes.startsWith("\xEF\xBB\xBFReceipt,Generated At,Document Type,Template,Currency,"
                              "Currency Symbol,Document No,Customer Name,Invoice Date,Subtotal,"
                              "VAT %,VAT Amount,Gross Total,PNG Path,PDF Path\r\n"),
        bytes.constData());
    const QList<QByteArray> rows = bytes.split('\n');
    // The heading, one entry and an empty piece behind the last line break. Splitting at the line
    // feed leaves the carriage return at the end of each line.
    QCOMPARE(rows.size(), 3);
    QVERIFY(rows[1].endsWith('\r') && rows[2].isEmpty());
    QVERIFY(rows[1].startsWith("1,2025-01-31 17:45:"));
    // An amount with a comma stands in quotes, or it would split into two columns; the plain 7.5
    // needs none.
    QVERIFY(rows[1].contains(",INVOICE,Premium Corporate,GHS - Ghana Cedi,GH\xE2\x82\xB5,"
                             "INV-0001,Ada Okafor,20/01/2025,\"3,250.50\",7.5,"));
}

void OpenDocumentTest::export_csv_tells_why_it_could_not_write()
{
    DocumentFixture f;
    const QString csv = f.fixture.home_path() + QStringLiteral("/no such folder/history.csv");
    // True even though the export fails, as the return value only tells whether the dialog and its
    // button were there.
    QVERIFY(f.generate_and_export_to(csv));
    QCOMPARE(f.prompter().last().kind, QStringLiteral("critical"));
    QCOMPARE(f.prompter().last().title, QStringLiteral("Export Error"));
    QVERIFY2(
        f.prompter().last().text.startsWith(QStringLiteral("Could not export receipt history.\n")),
        qPrintable(f.prompter().last().text));
    QVERIFY2(f.prompter().last().text.contains(QStringLiteral("No such file or directory")),
        qPrintable(f.prompter().last().text));
    QVERIFY(!QFileInfo::exists(csv));
}

QTEST_MAIN(OpenDocumentTest)
#include "test_open_document.moc"
