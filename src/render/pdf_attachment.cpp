/*
 * Embeds files in a PDF and reads one back by name, with qpdf doing the parsing and object work.
 * Writing creates one file specification and reaches it by two routes, the name tree and the
 * catalog's /AF list. Reading looks the name up in that tree and decodes the stream through a sink
 * that refuses to grow past a given size, so a small compressed stream cannot expand without
 * bound. Reading reports problems as a Failure, while writing lets qpdf's exceptions through.
 */
#include "render/pdf_attachment.h"

#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <qpdf/Pipeline.hh>

#include <exception>
#include <stdexcept>

namespace {

// Collects decoded stream data and stops the decoding once it passes the limit.
class BoundedSink final : public Pipeline {
public:
    explicit BoundedSink(qsizetype limit)
        : Pipeline("bounded sink", nullptr)
        , limit_(limit)
    {
    }

    void write(unsigned char const *data, size_t len) override
    {
        // Comparing with the room left avoids adding two sizes that might overflow. With a limit
        // of 10 and 8 bytes held, 2 more fit exactly, while 3 set the flag and throw before
        // anything is appended.
        if (static_cast<qsizetype>(len) > limit_ - bytes_.size()) {
            over_limit_ = true;
            throw std::length_error("embedded file over the limit");
        }
        bytes_.append(reinterpret_cast<const char *>(data), static_cast<qsizetype>(len));
    }
    // Nothing is buffered and no pipeline follows this one, so there is nothing to flush or pass
    // on.
    void finish() override { }

    bool over_limit() const { return over_limit_; }
    QByteArray take() { return std::move(bytes_); }

private:
    qsizetype limit_;
    QByteArray bytes_;
    bool over_limit_ = false;
};

} // namespace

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
    // The handle refers to the same object as the helper, so a key set here shows up wherever the
    // specification is referenced.
    QPDFObjectHandle spec_object = spec.getObjectHandle();
    spec_object.replaceKey("/AFRelationship", QPDFObjectHandle::newName("/Data"));

    QPDFEmbeddedFileDocumentHelper files(pdf);
    files.replaceEmbeddedFile(name, spec);

    QPDFObjectHandle root = pdf.getRoot();
    if (!root.getKey("/AF").isArray())
        root.replaceKey("/AF", QPDFObjectHandle::newArray());
    // getKey returns a handle to the array held by the catalog, so the append changes the document
    // itself, and entries already there stay.
    root.getKey("/AF").appendItem(spec_object);
}

Result<QByteArray> read_pdf_attachment(
    const QByteArray &pdf_bytes, const QString &name, qsizetype max_bytes)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        // qpdf reads from this buffer without copying it, so the bytes have to outlive the QPDF
        // object.
        pdf.processMemoryFile("document", pdf_bytes.constData(), std::size_t(pdf_bytes.size()));
        QPDFEmbeddedFileDocumentHelper files(pdf);
        const auto spec = files.getEmbeddedFile(name.toStdString());
        if (!spec)
            return Failure { QStringLiteral("The PDF carries no file named %1.").arg(name) };
        QPDFObjectHandle stream = spec->getEmbeddedFileStream();
        if (!stream.isStream())
            return Failure { QStringLiteral("The PDF's file %1 has no content.").arg(name) };
        BoundedSink sink(max_bytes);
        bool decoded = false;
        try {
            decoded = stream.pipeStreamData(&sink, nullptr, 0, qpdf_dl_all, true);
        } catch (const std::length_error &) {
            // Thrown by the sink; qpdf may also catch it and report a failed decoding.
        }
        // Tested before the decoding result, because stopping at the limit can also leave decoded
        // false and would then be reported as a broken stream.
        if (sink.over_limit()) {
            return Failure { QStringLiteral("The PDF's file %1 is larger than %2 bytes.")
                                 .arg(name)
                                 .arg(max_bytes) };
        }
        if (!decoded)
            return Failure { QStringLiteral("The PDF's file %1 could not be decoded.").arg(name) };
        return sink.take();
    } catch (const std::exception &e) {
        return Failure { QStringLiteral("The PDF could not be read: ")
            + QString::fromLocal8Bit(e.what()) };
    }
}
