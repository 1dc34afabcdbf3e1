/*
 * Turns a theme into the style sheet text and colours the window needs. The window-wide sheet is
 * read from a resource, while the sheets of single widgets are built from constant tables that
 * hold the light and the dark value side by side. A request for a widget's sheet picks its table
 * in rows_of, and compose writes out the column of the wanted theme. Nothing is cached or shared
 * between calls, so a change of theme means asking for each sheet again.
 */
#include "app/theme_sheets.h"

#include <QColor>
#include <QFile>

#include <span>

#include "app/contrast.h"

namespace {

// One property of one rule; a null value means the sheet leaves it to a more general rule.
struct StyleRow {
    // The strings are literals that last as long as the program, so a row owns nothing and the
    // tables can be constants.
    const char *selector;
    const char *property;
    const char *light;
    const char *dark;
};

// Own sheets without a selector use "" and are written as plain declarations.
constexpr StyleRow kStatusRows[] = {
    { "", "color", "#22c55e", "#4ade80" },
    { "", "font-size", "12px", "12px" },
    { "", "font-weight", "700", "700" },
};
constexpr StyleRow kEditionRows[] = {
    { "", "background-color", "#eef4ff", "#1e293b" },
    { "", "color", "#153e96", "#dbeafe" },
    { "", "border", "1px solid #c6d6f5", "1px solid #475569" },
    { "", "border-radius", "15px", "15px" },
    { "", "padding", "4px 12px", "4px 12px" },
    { "", "font-size", "11px", "11px" },
    { "", "font-weight", "700", "700" },
};
// The dark look's greens are a step deeper than its first ones, so that white reads on them.
constexpr StyleRow kSupportRows[] = {
    { "QPushButton", "background-color", "#25D366", "#15803d" },
    { "QPushButton", "color", "white", "white" },
    { "QPushButton", "font-weight", "bold", "bold" },
    { "QPushButton", "border-radius", "10px", "10px" },
    { "QPushButton", "padding", "8px 14px", "8px 14px" },
    { "QPushButton:hover", "background-color", "#1ebe5d", "#166534" },
};
// The hover rule changes the background alone: the plain rule also matches a button under the
// mouse, so text colour, rounding and padding still come from there.
constexpr StyleRow kWhatsappRows[] = {
    { "QPushButton", "background-color", "#128C7E", "#0f766e" },
    { "QPushButton", "color", "white", "white" },
    { "QPushButton", "font-weight", "bold", "bold" },
    { "QPushButton", "border-radius", "10px", "10px" },
    { "QPushButton", "padding", "8px 14px", "8px 14px" },
    { "QPushButton:hover", "background-color", "#0f766e", "#115e59" },
};
// The background row must stay first and hold plain colours, because card_accent reads row 0 as
// the colour of the card. The null light values leave the text colour to the window's sheet in the
// light look, while the dark look sets its own.
constexpr StyleRow kPreviewBoxRows[] = {
    { "QGroupBox", "background", "#f8fbff", "#111827" },
    { "QGroupBox", "border", "1px solid #dbeafe", "1px solid #334155" },
    { "QGroupBox", "border-radius", "18px", "18px" },
    { "QGroupBox", "padding", "16px", "16px" },
    { "QGroupBox", "color", nullptr, "#f8fafc" },
    { "QGroupBox::title", "subcontrol-origin", "margin", "margin" },
    { "QGroupBox::title", "left", "14px", "14px" },
    { "QGroupBox::title", "padding", "0 8px", "0 8px" },
    { "QGroupBox::title", "font-size", "16px", "16px" },
    { "QGroupBox::title", "font-weight", "700", "700" },
    { "QGroupBox::title", "color", nullptr, "#f8fafc" },
};
constexpr StyleRow kPreviewLogoRows[] = {
    { "", "background-color", "#f8fbff", "#0f172a" },
    { "", "border", "1px dashed #cad6e5", "1px dashed #475569" },
    { "", "border-radius", "10px", "10px" },
    { "", "color", "#64748b", "#94a3b8" },
    { "", "font-weight", "600", "600" },
};
constexpr StyleRow kPreviewBusinessNameRows[] = {
    { "", "font-size", "20px", "20px" },
    { "", "font-weight", "800", "800" },
    { "", "color", "#0f172a", "#f8fafc" },
};
constexpr StyleRow kPreviewTaglineRows[] = {
    { "", "font-size", "11px", "11px" },
    { "", "color", "#64748b", "#94a3b8" },
};
constexpr StyleRow kPreviewCustomerRows[] = {
    { "", "font-size", "13px", "13px" },
    { "", "color", "#172033", "#e2e8f0" },
    { "", "font-weight", "700", "700" },
};
// Shared by the document number and the template name, so a change here alters both.
constexpr StyleRow kPreviewSmallTextRows[] = {
    { "", "font-size", "11px", "11px" },
    { "", "color", "#64748b", "#94a3b8" },
};
// These three keep one look in the light window; the dark one needs lighter text to be read.
constexpr StyleRow kLogoHintTitleRows[] = {
    { "", "font-size", "16px", "16px" },
    { "", "font-weight", "700", "700" },
    { "", "color", "#0f172a", "#f8fafc" },
};
constexpr StyleRow kLogoPreviewRows[] = {
    { "", "border", "none", "none" },
    { "", "background", "transparent", "transparent" },
    { "", "font-weight", "600", "600" },
    { "", "color", "#64748b", "#94a3b8" },
};
constexpr StyleRow kFolderLabelRows[] = {
    { "", "font-size", "11px", "11px" },
    { "", "color", "#64748b", "#94a3b8" },
};
constexpr StyleRow kPreviewNotesRows[] = {
    { "", "background-color", "#f8fafc", "#0f172a" },
    { "", "border", "1px solid #e2e8f0", "1px solid #334155" },
    { "", "border-radius", "10px", "10px" },
    { "", "padding", "8px", "8px" },
    { "", "font-size", "12px", "12px" },
    { "", "color", "#334155", "#cbd5e1" },
};

// Consecutive rows of one selector form one rule; rules keep the order of the table.
QString compose(std::span<const StyleRow> rows, Theme theme)
{
    // Walks the table once and remembers the selector of the rule being written. The support
    // button in the light look gives "QPushButton {", its five declarations, "}", and then the
    // hover rule in the same form.
    QString sheet;
    QString open_selector;
    bool in_rule = false;
    for (const StyleRow &row : rows) {
        const char *value = theme == Theme::Dark ? row.dark : row.light;
        const QString selector = QLatin1String(row.selector);
        // A change of selector ends one rule and starts the next. Rows of one selector that stand
        // apart in a table would therefore give two separate rules.
        if (!in_rule || selector != open_selector) {
            if (in_rule && !open_selector.isEmpty())
                sheet += QStringLiteral("}\n");
            // An empty selector writes no braces, since Qt takes bare declarations as applying to
            // the widget the sheet is set on.
            if (!selector.isEmpty())
                sheet += selector + QStringLiteral(" {\n");
            open_selector = selector;
            in_rule = true;
        }
        // Skipped after the selector was handled, so a null in the first row of a rule would still
        // open that rule for the rows below it.
        if (!value)
            continue;
        sheet += (selector.isEmpty() ? QString() : QStringLiteral("    "))
            + QLatin1String(row.property) + QStringLiteral(": ") + QLatin1String(value)
            + QStringLiteral(";\n");
    }
    // The loop closes a rule only when another follows, so the last one is closed here. An empty
    // table gives an empty sheet.
    if (in_rule && !open_selector.isEmpty())
        sheet += QStringLiteral("}\n");
    return sheet;
}

// The spans point at the constant tables above, so they stay valid after the return. A new widget
// kind needs a table and a case here.
std::span<const StyleRow> rows_of(ThemedWidget widget)
{
    switch (widget) {
    case ThemedWidget::StatusLabel:
        return kStatusRows;
    case ThemedWidget::EditionBadge:
        return kEditionRows;
    case ThemedWidget::SupportButton:
        return kSupportRows;
    case ThemedWidget::WhatsappButton:
        return kWhatsappRows;
    case ThemedWidget::PreviewBox:
        return kPreviewBoxRows;
    case ThemedWidget::PreviewLogo:
        return kPreviewLogoRows;
    case ThemedWidget::PreviewBusinessName:
        return kPreviewBusinessNameRows;
    case ThemedWidget::PreviewTagline:
        return kPreviewTaglineRows;
    case ThemedWidget::PreviewCustomer:
        return kPreviewCustomerRows;
    case ThemedWidget::PreviewDocNumber:
    case ThemedWidget::PreviewTemplate:
        return kPreviewSmallTextRows;
    case ThemedWidget::PreviewNotes:
        return kPreviewNotesRows;
    case ThemedWidget::LogoHintTitle:
        return kLogoHintTitleRows;
    case ThemedWidget::LogoPreview:
        return kLogoPreviewRows;
    case ThemedWidget::FolderLabel:
        return kFolderLabelRows;
    }
    // Reached only by a value outside the cases above; the empty span then gives an empty sheet.
    return {};
}

} // namespace

// The comparison is exact and minds the case, so "Dark" or an empty name gives the light look.
Theme theme_from_name(const QString &name)
{
    return name == QLatin1String("dark") ? Theme::Dark : Theme::Light;
}

QString window_style_sheet(Theme theme)
{
    QFile sheet(theme == Theme::Dark ? QStringLiteral(":/styles/dark.qss")
                                     : QStringLiteral(":/styles/light.qss"));
    if (!sheet.open(QIODevice::ReadOnly))
        return {}; // built into the program: only a broken build lacks it
    return QString::fromUtf8(sheet.readAll());
}

QString widget_style_sheet(ThemedWidget widget, Theme theme)
{
    return compose(rows_of(widget), theme);
}

// The moon lies beyond the 16-bit range, so it needs the eight-digit escape, while four digits are
// enough for the sun.
QString theme_button_caption(Theme theme)
{
    return theme == Theme::Dark ? QStringLiteral("\u2600 Light Mode")
                                : QStringLiteral("\U0001F319 Dark Mode");
}

QString card_accent(const QString &template_colour, Theme theme)
{
    // The card's background is the preview box's own background in that look.
    const QColor card(
        QLatin1String(theme == Theme::Dark ? kPreviewBoxRows[0].dark : kPreviewBoxRows[0].light));
    // The name has the form "#rrggbb", which can go straight into a style sheet; any transparency
    // is dropped.
    return readable_on(QColor(template_colour), card).name();
}

// The dark look gets the lighter red and the light look the deeper one, each to stand out from its
// background.
QColor weekend_colour(Theme theme)
{
    return theme == Theme::Dark ? QColor(0xf8, 0x71, 0x71) : QColor(0xb9, 0x1c, 0x1c);
}
