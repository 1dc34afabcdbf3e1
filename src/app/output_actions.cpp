/*
 * Opens what the program has produced with the desktop's own programs, moves old receipts into the
 * archive and starts a WhatsApp chat. The handlers share one pattern: check that the file, folder
 * or form value is there, make the path absolute, hand it to opener(), and tell the user through
 * prompter() when it could not be opened. They read the last generated paths and output_folder
 * from the window and change none of its fields directly.
 */
#include "app/receipt_app.h"

#include <QDir>
#include <QFileInfo>

#include "app/form_binding.h"
#include "share/click_to_chat.h"
#include "storage/archive.h"
#include "storage/folders.h"

namespace {

// A relative path is resolved against the process's working directory, so the desktop's program
// and the failure message both get a full path.
QString absolute(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

// The opener only says whether the desktop's program could be started; the path tells the user
// which open failed.
QString opener_failure_reason(const QString &path)
{
    return QStringLiteral("No program could be started to open \"%1\".")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace

// The two "open last" handlers fill this by position, so the order of the fields matters: title
// and text for a missing file, then title and text for a failed open.
struct ReceiptApp::LastFileTexts {
    QString missing_title;
    QString missing_text;
    QString error_title;
    QString error_text;
};

void ReceiptApp::open_last_file(const QString &path, const LastFileTexts &texts)
{
    // The path is empty until something has been generated, and the file may have been moved or
    // deleted since. A folder at that path counts as missing too.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        prompter().information(this, texts.missing_title, texts.missing_text);
        return;
    }
    const QString target = absolute(path);
    if (!opener().open_path(target)) {
        prompter().warning(this, texts.error_title,
            texts.error_text + QLatin1Char('\n') + opener_failure_reason(target));
    }
}

void ReceiptApp::open_output_folder()
{
    // Making the folder first lets the button work even when the output folder was removed while
    // the window was open.
    const FolderResult folder = make_folder(output_folder);
    if (!folder.ok())
        return;
    const QString target = absolute(output_folder);
    if (!opener().open_path(target)) {
        prompter().warning(this, QStringLiteral("Open Folder Error"),
            QStringLiteral("Could not open output folder.\n") + opener_failure_reason(target));
    }
}

void ReceiptApp::open_latest_receipt_folder()
{
    // Looked up, not created: an empty month has no folder yet.
    const QString folder = absolute(dated_receipt_folder_path(output_folder, clock().now()));
    // A plain file of that name also counts as no receipts, because only a folder is opened here.
    if (!QFileInfo(folder).isDir()) {
        prompter().information(this, QStringLiteral("Not Found"),
            QStringLiteral("No receipts have been generated yet."));
        return;
    }
    if (!opener().open_path(folder)) {
        prompter().critical(this, QStringLiteral("Error"),
            QStringLiteral("Could not open folder:\n") + opener_failure_reason(folder));
    }
}

void ReceiptApp::open_last_pdf()
{
    open_last_file(last_generated_pdf_path,
        { QStringLiteral("No PDF"), QStringLiteral("No generated PDF found yet."),
            QStringLiteral("Open PDF Error"), QStringLiteral("Could not open PDF.") });
}

void ReceiptApp::open_last_png()
{
    open_last_file(last_generated_image_path,
        { QStringLiteral("No PNG"), QStringLiteral("No generated PNG found yet."),
            QStringLiteral("Open PNG Error"), QStringLiteral("Could not open PNG.") });
}

void ReceiptApp::archive_old_receipts()
{
    // Asked before either folder is looked up, so answering No ends the handler with nothing
    // touched.
    if (!prompter().question(this, QStringLiteral("Confirm Archive"),
            QStringLiteral("Move all old receipt PDF/PNG files outside the current "
                           "month folder into Archive?")))
        return;

    const QString current_folder = get_receipt_save_folder();
    if (current_folder.isEmpty())
        return;
    const QString archive_root = get_archive_folder();
    if (archive_root.isEmpty())
        return;

    // The current month's folder is passed along so that its receipts can be left in place, as the
    // question promised.
    const ArchiveOutcome outcome
        = move_old_receipts(output_folder, archive_root, current_folder, clock().now());
    if (!outcome.ok()) {
        prompter().critical(this, QStringLiteral("Archive Error"),
            QStringLiteral("Could not archive old receipts.\n\n") + outcome.error);
        return;
    }
    prompter().information(this, QStringLiteral("Archive Complete"),
        QString::number(outcome.moved_count())
            + QStringLiteral(" old receipt file(s) moved to Archive successfully."));
}

void ReceiptApp::send_whatsapp_message()
{
    // The form is read once, and the checks run in order with the first failure ending the
    // handler: phone, document number, then the PDF on disk. Both texts are trimmed, so a phone of
    // three spaces counts as missing.
    const ReceiptForm form = read_form(*this);
    if (form.customer.phone.trimmed().isEmpty()) {
        prompter().warning(this, QStringLiteral("Missing Phone"),
            QStringLiteral("Please enter customer phone number."));
        return;
    }
    if (form.header.number.trimmed().isEmpty()) {
        prompter().warning(this, QStringLiteral("Missing Document Number"),
            QStringLiteral("Please generate a receipt first."));
        return;
    }
    if (last_generated_pdf_path.isEmpty() || !QFileInfo(last_generated_pdf_path).isFile()) {
        prompter().warning(this, QStringLiteral("Missing File"),
            QStringLiteral("Receipt file not found. Generate again."));
        return;
    }

    // The browser's outcome is not ours to report; a link that cannot be made safely is not opened.
    if (const auto link = document_handoff_link(form))
        opener().open_url(*link);

    // The link carries only the text: the PDF is put in front of the user to attach by hand.
    if (!opener().open_path(absolute(last_generated_pdf_path))) {
        prompter().information(this, QStringLiteral("Info"),
            QStringLiteral("Could not auto-open file. Please open manually."));
    }
}

// Needs no form values or receipt, and does nothing when no support link can be made.
void ReceiptApp::open_whatsapp()
{
    if (const auto link = support_chat_link())
        opener().open_url(*link);
}
