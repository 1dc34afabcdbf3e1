#include "app/contrast.h"

#include <QColor>

#include <algorithm>
#include <cmath>

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// In whole channel values, so that the colour checked is the colour written into a sheet.
QColor mixed(const QColor &from, const QColor &to, double share)
{
    const auto mix
        = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return QColor(
        mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

} // namespace

double relative_luminance(const QColor &colour)
{
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
        + 0.0722 * linear(colour.blueF());
}

double contrast_ratio(const QColor &first, const QColor &second)
{
    const double a = relative_luminance(first);
    const double b = relative_luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readable_on(const QColor &colour, const QColor &background, double ratio)
{
    if (contrast_ratio(colour, background) >= ratio)
        return colour;
    const QColor toward
        = relative_luminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    // Whole percent steps: the same template colour always gives the same tint.
    for (int percent = 1; percent <= 100; ++percent) {
        const QColor candidate = mixed(colour, toward, percent / 100.0);
        if (contrast_ratio(candidate, background) >= ratio)
            return candidate;
    }
    return toward;
}
