/*
 * Scales a logo down to fit a box and replaces the alpha of its visible pixels. Fitting picks the
 * target size, averages whole blocks when the reduction is large, then runs a vertical and a
 * horizontal Lanczos pass on premultiplied planes, skipping a pass whose axis already has its
 * final size. Both public fitting functions share one template and differ in the kernels it
 * selects.
 */
#include "render/logo_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "render/logo_planes.h"

using namespace logo_planes;

namespace {

QImage to_rgba(const QImage &image)
{
    return image.format() == QImage::Format_RGBA8888
        ? image
        : image.convertToFormat(QImage::Format_RGBA8888);
}

// The neighbour of `number` (floor or ceil) with the smaller error, the lower on a tie, and
// never below 1.
int round_aspect(double number, const auto &error)
{
    const int low = static_cast<int>(std::floor(number));
    const int high = static_cast<int>(std::ceil(number));
    const int best = error(high) < error(low) ? high : low;
    return std::max(best, 1);
}

// The integer block size of the pre-reduction along one axis: keeps at least 2x oversampling.
int reduction_factor(int in_size, int out_size)
{
    // Going from 1000 to 200 gives 2.5, cut to blocks of 2, which leaves 500 samples for the
    // filter; from 1000 to 300 gives 1, so nothing is averaged.
    return std::max(1, static_cast<int>(static_cast<double>(in_size) / out_size / 2.0));
}

} // namespace

QSize fitted_logo_size(QSize image_size, QSize max_size)
{
    const int width = image_size.width(), height = image_size.height();
    const int max_w = max_size.width(), max_h = max_size.height();
    if (width <= 0 || height <= 0 || (max_w >= width && max_h >= height))
        return image_size;
    // Returning early keeps a zero maximum out of the divisions below.
    if (max_w <= 0 || max_h <= 0)
        return { 1, 1 };
    const double aspect = static_cast<double>(width) / height;
    // A 400 x 200 picture has aspect 2: a 300 x 100 box is wider than that and gives 200 x 100,
    // while a 100 x 100 box gives 100 x 50.
    if (static_cast<double>(max_w) / max_h >= aspect) {
        const int w = round_aspect(max_h * aspect,
            [&](int n) { return std::abs(aspect - static_cast<double>(n) / max_h); });
        return { w, max_h };
    }
    // Zero counts as a perfect match to avoid dividing by it, and round_aspect then raises it to
    // 1: a 1000 x 1 picture limited to 100 wide becomes 100 x 1.
    const int h = round_aspect(max_w / aspect,
        [&](int n) { return n == 0 ? 0.0 : std::abs(aspect - static_cast<double>(max_w) / n); });
    return { max_w, h };
}

namespace {

template <bool Vector> QImage fitted_with(const QImage &image, int max_width, int max_height)
{
    const QImage rgba = to_rgba(image);
    const QSize target = fitted_logo_size(rgba.size(), QSize(max_width, max_height));
    if (rgba.isNull() || target == rgba.size())
        return rgba.copy();
    const int fx = reduction_factor(rgba.width(), target.width());
    const int fy = reduction_factor(rgba.height(), target.height());
    // The reduced plane's last block may be partial: the Lanczos pass maps exactly the span
    // that the original pixels cover.
    const double extent_x = static_cast<double>(rgba.width()) / fx;
    const double extent_y = static_cast<double>(rgba.height()) / fy;
    // Rounded up to count a partial last block: 1001 rows in blocks of 2 make 501 rows, with an
    // extent of 500.5.
    const int in_height = (rgba.height() + fy - 1) / fy;
    // A square logo's two passes share their taps.
    std::vector<Taps> taps_y;
    // Equal row counts are not enough to skip the pass; a partial last block still needs
    // resampling.
    const bool vertical = target.height() != in_height || extent_y != in_height;
    if (vertical)
        taps_y = lanczos_taps(in_height, extent_y, target.height());
    Plane plane(0, 0);
#if defined(LEDGERINE_LOGO_SSE2)
    if (Vector && vertical && fx == 1 && fy == 1)
        plane = premultiplied_resampled_vertical_sse2(rgba, taps_y);
    else
#endif
    {
        plane = premultiplied_reduced<Vector>(rgba, fx, fy);
        if (vertical)
            plane = resample_vertical<Vector>(plane, taps_y);
    }
    if (target.width() != plane.width || extent_x != plane.width) {
        // Taps depend on just these three values, so equal ones can be reused. Nothing reads
        // taps_y afterwards, so it may be moved; it is empty when the vertical pass was skipped.
        const bool same = !taps_y.empty() && in_height == plane.width && extent_y == extent_x
            && target.height() == target.width();
        const std::vector<Taps> taps_x
            = same ? std::move(taps_y) : lanczos_taps(plane.width, extent_x, target.width());
        plane = transposed(resample_vertical<Vector>(transposed(plane), taps_x));
    }
    return unpremultiplied(plane);
}

} // namespace

QImage fit_logo(const QImage &image, int max_width, int max_height)
{
    return fitted_with<true>(image, max_width, max_height);
}

QImage fit_logo_portable(const QImage &image, int max_width, int max_height)
{
    return fitted_with<false>(image, max_width, max_height);
}

QImage apply_opacity(const QImage &image, int opacity)
{
    QImage result = to_rgba(image).copy();
    const auto alpha = static_cast<std::uint8_t>(std::clamp(opacity, 0, 255));
    for (int y = 0; y < result.height(); ++y) {
        std::uint8_t *p = result.scanLine(y);
        for (int x = 0; x < result.width(); ++x) {
            // Alpha is replaced, not scaled: at opacity 45, alphas of 10 and 255 both become 45,
            // so soft edges turn as strong as the interior.
            if (p[4 * x + 3] != 0)
                p[4 * x + 3] = alpha;
        }
    }
    return result;
}
