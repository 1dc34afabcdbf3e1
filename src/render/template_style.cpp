/*
 * Both functions walk one constant table, built on first use, so a row added there can at once be
 * looked up by name and appears in the list.
 */
#include "render/template_style.h"

#include <array>

namespace {

struct NamedStyle {
    const char *name;
    TemplateStyle style;
};

// The fixed template table; the first row is the fallback for unknown names.
const std::array<NamedStyle, 3> &template_table()
{
    // Values are positional, in the order TemplateStyle declares its fields: in the first row the
    // fourth colour, 188, 132, 42, is accent and the bare 16 is watermark_opacity. Swapping two
    // Rgb fields there would still compile but recolour the page.
    static const std::array<NamedStyle, 3> table { {
        { "Classic Blue",
            { { 14, 28, 92 }, { 14, 28, 92 }, { 14, 28, 92 }, { 188, 132, 42 }, { 18, 18, 18 },
                { 105, 105, 105 }, { 236, 243, 252 }, { 255, 255, 255 }, 16,
                { 0x15, 0x3e, 0x96 } } },
        { "Minimal Clean",
            { { 80, 88, 102 }, { 80, 88, 102 }, { 68, 76, 89 }, { 120, 120, 120 }, { 40, 40, 40 },
                { 125, 125, 125 }, { 248, 249, 251 }, { 255, 255, 255 }, 12,
                { 0x5b, 0x64, 0x72 } } },
        { "Premium Corporate",
            { { 20, 35, 77 }, { 20, 35, 77 }, { 20, 35, 77 }, { 166, 123, 45 }, { 20, 22, 28 },
                { 96, 103, 115 }, { 243, 245, 248 }, { 255, 255, 255 }, 14,
                { 0x14, 0x23, 0x4d } } },
    } };
    return table;
}

} // namespace

TemplateStyle get_template_style(const QString &template_name)
{
    for (const NamedStyle &entry : template_table()) {
        if (template_name == QLatin1String(entry.name))
            return entry.style;
    }
    // Putting another row first changes this fallback as well as the order of template_names.
    return template_table().front().style;
}

QStringList template_names()
{
    QStringList names;
    for (const NamedStyle &entry : template_table())
        names << QLatin1String(entry.name);
    return names;
}
