#include "render/pdf_attachment.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <exception>

void attach_file(QPDF &pdf, const PdfAttachment &attachment)
{
    const std::string name = attachment.name.toStdString();
    QPDFEFStreamObjectHelper stream = QPDFEFStreamObjectHelper::createEFStream(
        pdf, std::string(attachment.bytes.constData(), std::size_t(attachment.bytes.size())));
    // A MIME type is a PDF name: "application/json" is written /application#2Fjson.
    stream.setSubtype(attachment.mime_type.toStdString());
    QPDFFileSpecObjectHelper spec = QPDFFileSpecObjectHelper::createFileSpec(pdf, name, stream);
    if (!attachment.description.isEmpty())
        spec.setDescription(attachment.description.toStdString());
    QPDFObjectHandle spec_object = spec.getObjectHandle();
    spec_object.replaceKey("/AFRelationship", QPDFObjectHandle::newName("/Data"));

    QPDFEmbeddedFileDocumentHelper files(pdf);
    files.replaceEmbeddedFile(name, spec);

    QPDFObjectHandle root = pdf.getRoot();
    if (!root.getKey("/AF").isArray())
        root.replaceKey("/AF", QPDFObjectHandle::newArray());
    root.getKey("/AF").appendItem(spec_object);
}

Result<QByteArray> read_pdf_attachment(const QByteArray &pdf_bytes, const QString &name)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("document", pdf_bytes.constData(), std::size_t(pdf_bytes.size()));
        QPDFEmbeddedFileDocumentHelper files(pdf);
        const auto spec = files.getEmbeddedFile(name.toStdString());
        if (!spec)
            return Failure { QStringLiteral("The PDF carries no file named %1.").arg(name) };
        QPDFObjectHandle stream = spec->getEmbeddedFileStream();
        if (!stream.isStream())
            return Failure { QStringLiteral("The PDF's file %1 has no content.").arg(name) };
        const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_all);
        return QByteArray(reinterpret_cast<const char *>(data->getBuffer()),
            static_cast<qsizetype>(data->getSize()));
    } catch (const std::exception &e) {
        return Failure { QStringLiteral("The PDF could not be read: ")
            + QString::fromLocal8Bit(e.what()) };
    }
}
