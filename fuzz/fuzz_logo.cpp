// The logo pipeline on arbitrary file bytes: reading refuses what it cannot decode (or what is too
// large) without crashing; cropping keeps every visible pixel and nothing around them; fitting
// gives the promised size; the opacity pass touches alpha only.

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>

#include <zlib.h>

#include "fuzz_support.h"
#include "render/logo_ops.h"
#include "render/receipt_page.h"

namespace {

constexpr qint64 kMaxTriedPixels = 512 * 512;

// A mutated PNG almost always fails its chunk checksums and is refused before any decoding;
// with the checksums made right again, the decoder and everything after it get to see it.
void repair_png_checksums(QByteArray &bytes)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.startsWith(signature))
        return;
    qsizetype pos = signature.size();
    while (bytes.size() - pos >= 12) {
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + pos);
        const quint32 length
            = quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
        if (length > static_cast<quint64>(bytes.size() - pos - 12))
            return;
        const auto crc = static_cast<quint32>(crc32(0, p + 4, static_cast<uInt>(length) + 4));
        char *out = bytes.data() + pos + 8 + length;
        out[0] = static_cast<char>(crc >> 24);
        out[1] = static_cast<char>(crc >> 16);
        out[2] = static_cast<char>(crc >> 8);
        out[3] = static_cast<char>(crc);
        pos += 12 + length;
    }
}

int alpha_at(const QImage &image, int x, int y)
{
    return image.constScanLine(y)[4 * x + 3];
}

bool row_visible(const QImage &image, int y)
{
    for (int x = 0; x < image.width(); ++x) {
        if (alpha_at(image, x, y) != 0)
            return true;
    }
    return false;
}

bool column_visible(const QImage &image, int x)
{
    for (int y = 0; y < image.height(); ++y) {
        if (alpha_at(image, x, y) != 0)
            return true;
    }
    return false;
}

void check_crop(const QImage &image, const QImage &cropped)
{
    FUZZ_CHECK(cropped.format() == QImage::Format_RGBA8888);
    FUZZ_CHECK(cropped.width() <= image.width() && cropped.height() <= image.height());
    if (cropped.size() == image.size() && !row_visible(cropped, 0))
        return; // nothing visible: returned whole
    FUZZ_CHECK(row_visible(cropped, 0) && row_visible(cropped, cropped.height() - 1));
    FUZZ_CHECK(column_visible(cropped, 0) && column_visible(cropped, cropped.width() - 1));
}

void check_opacity(const QImage &image, const QImage &faded, int opacity)
{
    FUZZ_CHECK(faded.size() == image.size() && faded.format() == QImage::Format_RGBA8888);
    const int alpha = std::clamp(opacity, 0, 255);
    for (int y = 0; y < image.height(); ++y) {
        const uchar *before = image.constScanLine(y);
        const uchar *after = faded.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const uchar *p = before + 4 * x;
            const uchar *q = after + 4 * x;
            FUZZ_CHECK(p[0] == q[0] && p[1] == q[1] && p[2] == q[2]);
            FUZZ_CHECK(q[3] == (p[3] == 0 ? 0 : alpha));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const QSize max_size(input.in_range(1, 400), input.in_range(1, 400));
    const int opacity = input.in_range(-20, 275);
    const QSize claimed(input.in_range(1, 1 << 15), input.in_range(1, 1 << 15));

    // The size rule alone, for sizes no picture of this run has.
    const QSize fitted = fitted_logo_size(claimed, max_size);
    FUZZ_CHECK(fitted.width() >= 1 && fitted.height() >= 1);
    FUZZ_CHECK(fitted == claimed
        || (fitted.width() <= max_size.width() && fitted.height() <= max_size.height()));

    QByteArray picture = input.rest();
    repair_png_checksums(picture);
    // A few bytes can announce a picture of millions of pixels, which the loader then clears and
    // decodes at length: the same code as for a small picture, only slower. Such pictures are
    // left to the tests, so that the run's time goes to many more inputs.
    QBuffer buffer(&picture);
    buffer.open(QIODevice::ReadOnly);
    const QSize announced = QImageReader(&buffer).size();
    if (announced.isValid()
        && static_cast<qint64>(announced.width()) * announced.height() > kMaxTriedPixels)
        return 0;
    const std::optional<QImage> logo = decode_logo_image(picture);
    const QImage page_logo = load_page_logo(picture);
    if (!logo) {
        FUZZ_CHECK(page_logo.isNull());
        return 0;
    }
    FUZZ_CHECK(!logo->isNull() && logo->format() == QImage::Format_RGBA8888);
    FUZZ_CHECK(static_cast<qint64>(logo->width()) * logo->height() <= max_logo_pixels);
    // Past this size every step is the same code, only slower: the run's time goes further on
    // more inputs. Large pictures have tests of their own.
    if (static_cast<qint64>(logo->width()) * logo->height() > kMaxTriedPixels)
        return 0;

    const QImage cropped = crop_transparent_edges(*logo);
    check_crop(*logo, cropped);
    FUZZ_CHECK(page_logo == cropped);

    const QImage fit = fit_logo(cropped, max_size.width(), max_size.height());
    FUZZ_CHECK(fit.size() == fitted_logo_size(cropped.size(), max_size));
    FUZZ_CHECK(fit.width() <= std::max(max_size.width(), 1) || fit.size() == cropped.size());

    check_opacity(fit, apply_opacity(fit, opacity), opacity);
    return 0;
}
