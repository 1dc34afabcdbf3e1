// qpdf 11 warns unless told that this code uses std::shared_ptr only (no PointerHolder).
#define POINTERHOLDER_TRANSITION 4

#include "render/pdf_writer.h"

#include "render/pdf_attachment.h"
#include "render/pdf_text_layer.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <isa-l/crc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

// A document being built: the parts made before the picture arrives.
struct PreparedPdf::Parts {
    QPDF pdf;
    quint32 width = 0; // the picture size the text layer is placed for
    quint32 height = 0;
    PdfTextLayer layer;
    PdfFlate flate;
};

namespace {

// What the PDF needs of a PNG file: its size, its sample layout and its compressed pixel
// stream, the concatenated IDAT chunk data (one zlib stream of filtered rows).
struct PngStream {
    quint32 width = 0;
    quint32 height = 0;
    int bit_depth = 8;
    int colours = 3;
    std::shared_ptr<Buffer> idat;
};

quint32 read_u32(const uchar *p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// ISA-L's CRC-32 is the PNG's own (that of zlib), several times faster than zlib's.
bool crc_matches(const uchar *type_and_data, quint32 length)
{
    const std::uint32_t crc = crc32_gzip_refl(0, type_and_data, std::uint64_t(length) + 4);
    return crc == read_u32(type_and_data + 4 + length);
}

// Walks the chunks of a PNG file in memory. Every length is checked against the bytes that
// are there, and the checksums of the chunks used, so a damaged file is refused rather than
// turned into a broken PDF.
std::optional<PngStream> read_png_stream(const QByteArray &file, QString &error)
{
    static constexpr uchar signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    const auto *bytes = reinterpret_cast<const uchar *>(file.constData());
    const auto size = static_cast<std::size_t>(file.size());
    if (size < 8 || std::memcmp(bytes, signature, 8) != 0) {
        error = QStringLiteral("The image is not a PNG file.");
        return std::nullopt;
    }

    PngStream png;
    bool have_header = false;
    bool have_end = false;
    std::size_t idat_bytes = 0;
    // Two passes: the first checks the chunks and sums the pixel data, the second copies it
    // once into the buffer that the PDF stream takes over.
    for (int pass = 0; pass < 2; ++pass) {
        std::size_t pos = 8;
        std::size_t filled = 0;
        while (pos + 12 <= size) {
            const quint32 length = read_u32(bytes + pos);
            if (length > size - pos - 12) {
                error = QStringLiteral("The PNG file is cut short.");
                return std::nullopt;
            }
            const uchar *type = bytes + pos + 4;
            const uchar *data = type + 4;
            const bool is_header = std::memcmp(type, "IHDR", 4) == 0;
            const bool is_data = std::memcmp(type, "IDAT", 4) == 0;
            if (std::memcmp(type, "IEND", 4) == 0) {
                have_end = true;
                break;
            }
            if (pass == 0) {
                if ((is_header || is_data) && !crc_matches(type, length)) {
                    error = QStringLiteral("The PNG file is damaged (checksum mismatch).");
                    return std::nullopt;
                }
                if (is_header) {
                    if (length != 13 || have_header) {
                        error = QStringLiteral("The PNG file has a malformed header.");
                        return std::nullopt;
                    }
                    have_header = true;
                    png.width = read_u32(data);
                    png.height = read_u32(data + 4);
                    png.bit_depth = data[8];
                    const int colour_type = data[9];
                    const bool supported = png.width > 0 && png.height > 0
                        && png.width <= 0x7fffffffu && png.height <= 0x7fffffffu
                        && (png.bit_depth == 8 || png.bit_depth == 16)
                        && (colour_type == 0 || colour_type == 2) && data[10] == 0 && data[11] == 0
                        && data[12] == 0;
                    if (!supported) {
                        error = QStringLiteral(
                            "The PNG file is not a plain RGB or grey image without transparency.");
                        return std::nullopt;
                    }
                    png.colours = colour_type == 2 ? 3 : 1;
                } else if (is_data) {
                    idat_bytes += length;
                }
            } else if (is_data) {
                std::memcpy(png.idat->getBuffer() + filled, data, length);
                filled += length;
            }
            pos += 12 + static_cast<std::size_t>(length);
        }
        if (pass == 0) {
            if (!have_header || !have_end || idat_bytes == 0) {
                error = QStringLiteral("The PNG file is incomplete.");
                return std::nullopt;
            }
            png.idat = std::make_shared<Buffer>(idat_bytes);
        }
    }
    return png;
}

std::string number_text(double value)
{
    return QByteArray::number(value, 'f', 4).toStdString();
}

QPDFObjectHandle text_string(const QString &text)
{
    return QPDFObjectHandle::newUnicodeString(text.toStdString());
}

void add_metadata(QPDF &pdf, const PdfMetadata &metadata)
{
    QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
    const std::pair<const char *, const QString &> texts[] = { { "/Title", metadata.title },
        { "/Author", metadata.author }, { "/Subject", metadata.subject },
        { "/Creator", metadata.creator }, { "/Producer", metadata.producer } };
    for (const auto &[key, value] : texts) {
        if (!value.isEmpty())
            info.replaceKey(key, text_string(value));
    }
    if (metadata.created.isValid())
        info.replaceKey("/CreationDate",
            QPDFObjectHandle::newString(pdf_date_text(metadata.created).toStdString()));
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(info));
    if (!metadata.language.isEmpty())
        pdf.getRoot().replaceKey("/Lang", text_string(metadata.language));
}

// Where a picture of `width` x `height` pixels lies on the A4 page: scaled to fit, centred.
PdfPlacement placement_of(quint32 width, quint32 height)
{
    const double scale = std::min(kA4WidthPoints / width, kA4HeightPoints / height);
    return { (kA4WidthPoints - width * scale) / 2.0, (kA4HeightPoints - height * scale) / 2.0,
        scale, static_cast<int>(height) };
}

QPDFObjectHandle image_stream(QPDF &pdf, const PngStream &png)
{
    QPDFObjectHandle image = pdf.newStream();
    QPDFObjectHandle image_dict = image.getDict();
    image_dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    image_dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    image_dict.replaceKey("/Width", QPDFObjectHandle::newInteger(png.width));
    image_dict.replaceKey("/Height", QPDFObjectHandle::newInteger(png.height));
    image_dict.replaceKey(
        "/ColorSpace", QPDFObjectHandle::newName(png.colours == 3 ? "/DeviceRGB" : "/DeviceGray"));
    image_dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(png.bit_depth));
    // Predictor 15: each row carries its own PNG filter byte, exactly as in the PNG file.
    QPDFObjectHandle parms = QPDFObjectHandle::newDictionary();
    parms.replaceKey("/Predictor", QPDFObjectHandle::newInteger(15));
    parms.replaceKey("/Colors", QPDFObjectHandle::newInteger(png.colours));
    parms.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(png.bit_depth));
    parms.replaceKey("/Columns", QPDFObjectHandle::newInteger(png.width));
    image.replaceStreamData(png.idat, QPDFObjectHandle::newName("/FlateDecode"), parms);
    return image;
}

// The parts that do not need the picture: the text layer (placed for a picture of the given
// size), the description and the attached files.
void build_pdf_without_picture(
    PreparedPdf::Parts &parts, const PdfContents &contents, quint32 page_width, quint32 page_height)
{
    parts.pdf.emptyPDF();
    parts.width = page_width;
    parts.height = page_height;
    parts.layer = build_text_layer(
        parts.pdf, contents.texts, placement_of(page_width, page_height), parts.flate);
    add_metadata(parts.pdf, contents.metadata);
    for (const PdfAttachment &attachment : contents.attachments)
        attach_file(parts.pdf, attachment);
}

QByteArray finish_pdf_with(PreparedPdf::Parts &parts, const PngStream &png)
{
    QPDF &pdf = parts.pdf;
    const PdfPlacement place = placement_of(png.width, png.height);
    const double drawn_width = png.width * place.scale;
    const double drawn_height = png.height * place.scale;
    const QPDFObjectHandle image = image_stream(pdf, png);
    const PdfTextLayer &layer = parts.layer;
    const std::string content = "q " + number_text(drawn_width) + " 0 0 "
        + number_text(drawn_height) + " " + number_text(place.left) + " "
        + number_text(place.bottom) + " cm /Im0 Do Q\n" + layer.content;
    QPDFObjectHandle contents_stream = pdf.newStream();
    if (layer.content.empty()) {
        contents_stream.replaceStreamData(
            content, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    } else {
        // The text layer's operators shrink about fivefold.
        contents_stream.replaceStreamData(parts.flate.compress(content),
            QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
    }

    QPDFObjectHandle media_box = QPDFObjectHandle::newArray();
    media_box.appendItem(QPDFObjectHandle::newInteger(0));
    media_box.appendItem(QPDFObjectHandle::newInteger(0));
    // Written from their text so the page size reads exactly 595.2756 x 841.8898.
    media_box.appendItem(QPDFObjectHandle::newReal("595.2756"));
    media_box.appendItem(QPDFObjectHandle::newReal("841.8898"));

    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Im0", image);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    if (!layer.content.empty())
        resources.replaceKey("/Font", layer.fonts);

    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", media_box);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", contents_stream);
    pdf.addPage(pdf.makeIndirectObject(page), false);

    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // The image and font streams are already Flate-compressed; leave every stream as given.
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(false);
    writer.write();
    const std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    return QByteArray(
        reinterpret_cast<const char *>(out->getBuffer()), static_cast<qsizetype>(out->getSize()));
}

QString build_failure(const std::exception &e)
{
    return QStringLiteral("Could not build the PDF: ") + QString::fromLocal8Bit(e.what());
}

} // namespace

QString PdfMetadata::ledgerine_producer()
{
    return QStringLiteral("Ledgerine " LEDGERINE_VERSION_TEXT);
}

QString pdf_date_text(const QDateTime &when)
{
    const int offset_minutes = when.offsetFromUtc() / 60;
    const QChar sign = offset_minutes < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const int magnitude = std::abs(offset_minutes);
    return QStringLiteral("D:") + when.toString(QStringLiteral("yyyyMMddHHmmss")) + sign
        + QStringLiteral("%1'%2'")
              .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
              .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}

PreparedPdf::PreparedPdf(const PdfContents &contents, int page_width, int page_height)
    : parts_(std::make_unique<Parts>())
{
    try {
        build_pdf_without_picture(
            *parts_, contents, quint32(std::max(page_width, 1)), quint32(std::max(page_height, 1)));
    } catch (const std::exception &e) {
        error_ = build_failure(e);
    }
}

PreparedPdf::PreparedPdf(PreparedPdf &&) noexcept = default;
PreparedPdf &PreparedPdf::operator=(PreparedPdf &&) noexcept = default;
PreparedPdf::~PreparedPdf() = default;

Result<QByteArray> PreparedPdf::finish(const QByteArray &png_bytes, const PdfContents &contents) &&
{
    QString error;
    const std::optional<PngStream> png = read_png_stream(png_bytes, error);
    if (!png)
        return Failure { error };
    if (!error_.isEmpty())
        return Failure { error_ };
    try {
        // A picture of another size than foreseen needs its text layer placed anew.
        if (!parts_ || png->width != parts_->width || png->height != parts_->height) {
            parts_ = std::make_unique<Parts>();
            build_pdf_without_picture(*parts_, contents, png->width, png->height);
        }
        return finish_pdf_with(*parts_, *png);
    } catch (const std::exception &e) {
        return Failure { build_failure(e) };
    }
}

Result<QByteArray> encode_pdf(const QByteArray &png_bytes, const PdfContents &contents)
{
    QString error;
    const std::optional<PngStream> png = read_png_stream(png_bytes, error);
    if (!png)
        return Failure { error };
    return PreparedPdf(contents, int(png->width), int(png->height)).finish(png_bytes, contents);
}
