#pragma once

// One-page A4 PDF made from the bytes of a PNG page, returned as bytes (storage writes them).
//
//   Result<QByteArray> encode_pdf(const QByteArray &png, const PdfContents &contents = {})
//
// The page is A4 portrait, 595.2756 x 841.8898 points. The image is scaled to fit the page,
// keeping its proportions, and centred; a 1400 x 1980 page image (70 : 99, as A4) covers it
// from corner to corner. The PNG's own compressed pixel stream (its IDAT chunks) becomes the
// image XObject, decoded by the PDF reader with the PNG predictors: lossless, and nothing is
// compressed twice. Non-interlaced 8- or 16-bit RGB or grey PNG bytes are accepted; anything
// else is refused with a reason.
//
// Over the picture lies the invisible text layer of `contents.texts` (pdf_text_layer.h), which
// paints nothing, so the PDF shows exactly the PNG's pixels. The document carries
// `contents.metadata` in its information dictionary and its language in the catalog, and each
// of `contents.attachments` as an embedded file (the catalog's EmbeddedFiles name tree, and its
// associated files /AF with /AFRelationship /Data).
//
//   Result<QByteArray> read_pdf_attachment(const QByteArray &pdf, const QString &name,
//                                          qsizetype max_bytes = kMaxPdfAttachmentBytes)
//       The bytes of the embedded file of that name; a reason when the bytes are not a PDF that
//       can be read, it has no such file, or the file decodes to more than `max_bytes`.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

#include "model/result.h"
#include "render/text.h"

inline constexpr double kA4WidthPoints = 595.2756;
inline constexpr double kA4HeightPoints = 841.8898;

// The document's description as PDF readers show it; empty texts are left out.
struct PdfMetadata {
    QString title; // "INVOICE INV-0001 – Ada Okafor"
    QString author; // the business name
    QString subject; // the total with its currency
    QString creator = ledgerine_producer(); // the program that made the content
    QString producer = ledgerine_producer(); // the program that wrote the PDF
    QDateTime created; // with its time zone offset; invalid leaves it out
    QString language = QStringLiteral("en"); // the catalog's /Lang

    // "Ledgerine " and the program's version.
    static QString ledgerine_producer();
};

// A file carried inside the PDF.
struct PdfAttachment {
    QString name; // "ledgerine-document.json"
    QByteArray bytes;
    QString mime_type = QStringLiteral("application/json");
    QString description;
};

struct PdfContents {
    std::vector<DrawnText> texts; // the page's drawn lines, in reading order
    PdfMetadata metadata;
    std::vector<PdfAttachment> attachments;
};

Result<QByteArray> encode_pdf(const QByteArray &png, const PdfContents &contents = {});

// The same PDF in two steps, so that the parts that do not need the picture (the text layer,
// the description, the attachments) can be built while the picture is still being encoded:
//
//   PreparedPdf prepared(contents, 1400, 1980);        // any thread
//   Result<QByteArray> pdf = std::move(prepared).finish(png, contents);
//
// The bytes are those of encode_pdf(png, contents). A PNG of another size than foreseen is
// still right: its text layer is then built again for the size it has.
class PreparedPdf {
public:
    PreparedPdf(const PdfContents &contents, int page_width, int page_height);
    PreparedPdf(PreparedPdf &&) noexcept;
    PreparedPdf &operator=(PreparedPdf &&) noexcept;
    ~PreparedPdf();

    Result<QByteArray> finish(const QByteArray &png, const PdfContents &contents) &&;

    struct Parts;

private:
    std::unique_ptr<Parts> parts_;
    QString error_; // why the parts could not be built
};

// A few compressed bytes can decode to gigabytes, so an embedded file is decoded only up to a
// limit; a caller that knows its file's kind gives a smaller one.
inline constexpr qsizetype kMaxPdfAttachmentBytes = 64 * 1024 * 1024;

Result<QByteArray> read_pdf_attachment(
    const QByteArray &pdf, const QString &name, qsizetype max_bytes = kMaxPdfAttachmentBytes);

// PDF date text of a moment in its own time zone: D:YYYYMMDDHHmmSS+HH'mm'.
QString pdf_date_text(const QDateTime &when);
