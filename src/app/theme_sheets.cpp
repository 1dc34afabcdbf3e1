#include "app/theme_sheets.h"

#include <span>

namespace {

// One property of one rule; a null value means the sheet leaves it to a more general rule.
struct StyleRow {
    const char *selector;
    const char *property;
    const char *light;
    const char *dark;
};

constexpr const char *kInputs = "QLineEdit, QDateEdit, QTextEdit, QPlainTextEdit, QComboBox";
constexpr const char *kInputsFocus
    = "QLineEdit:focus, QDateEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus";

constexpr StyleRow kWindowRows[] = {
    { "QWidget", "background-color", "#f3f6fb", "#0f172a" },
    { "QWidget", "color", "#172033", "#e5e7eb" },
    { "QWidget", "font-size", "14px", "14px" },
    { "QWidget", "font-family", "Segoe UI, Arial, sans-serif", "Segoe UI, Arial, sans-serif" },
    { "QLabel", "background", "transparent", "transparent" },
    { "QLabel", "color", nullptr, "#e5e7eb" },
    { "QLabel#AppTitle", "font-size", "24px", "24px" },
    { "QLabel#AppTitle", "font-weight", "800", "800" },
    { "QLabel#AppTitle", "color", "#0f172a", "#f8fafc" },
    { "QLabel#AppTitle", "padding", "0", "0" },
    { "QLabel#AppSubtitle", "font-size", "12px", "12px" },
    { "QLabel#AppSubtitle", "color", "#64748b", "#94a3b8" },
    { "QLabel#AppSubtitle", "padding", "0", "0" },
    { "QLabel#SectionHint", "font-size", "12px", "12px" },
    { "QLabel#SectionHint", "color", "#64748b", "#94a3b8" },
    { "QGroupBox", "background-color", "white", "#111827" },
    { "QGroupBox", "border", "1px solid #d9e3f0", "1px solid #334155" },
    { "QGroupBox", "border-radius", "16px", "16px" },
    { "QGroupBox", "margin-top", "12px", "12px" },
    { "QGroupBox", "font-size", "17px", "17px" },
    { "QGroupBox", "font-weight", "700", "700" },
    { "QGroupBox", "color", "#0f172a", "#f8fafc" },
    { "QGroupBox", "padding", "12px 12px 10px 12px", "12px 12px 10px 12px" },
    { "QGroupBox::title", "subcontrol-origin", "margin", "margin" },
    { "QGroupBox::title", "left", "14px", "14px" },
    { "QGroupBox::title", "padding", "0 8px", "0 8px" },
    { "QGroupBox::title", "color", nullptr, "#f8fafc" },
    { kInputs, "background-color", "#ffffff", "#1e293b" },
    { kInputs, "border", "1px solid #cfd8e3", "1px solid #475569" },
    { kInputs, "border-radius", "10px", "10px" },
    { kInputs, "padding", "8px 10px", "8px 10px" },
    { kInputs, "selection-background-color", "#1d4ed8", "#3b82f6" },
    { kInputs, "color", "#172033", "#f8fafc" },
    { kInputsFocus, "border", "2px solid #2563eb", "2px solid #60a5fa" },
    { "QTextEdit", "padding-top", "10px", "10px" },
    { "QPushButton", "background-color", "#1d4ed8", "#2563eb" },
    { "QPushButton", "color", "white", "white" },
    { "QPushButton", "border", "none", "none" },
    { "QPushButton", "border-radius", "12px", "12px" },
    { "QPushButton", "padding", "11px 18px", "11px 18px" },
    { "QPushButton", "font-weight", "700", "700" },
    { "QPushButton", "min-height", "20px", "20px" },
    { "QPushButton:hover", "background-color", "#1e40af", "#1d4ed8" },
    { "QPushButton:pressed", "background-color", "#1e3a8a", "#1e40af" },
    { "QPushButton#SecondaryButton", "background-color", "#f8fbff", "#1e293b" },
    { "QPushButton#SecondaryButton", "color", "#1e3a8a", "#dbeafe" },
    { "QPushButton#SecondaryButton", "border", "1px solid #d6e4fb", "1px solid #475569" },
    { "QPushButton#SecondaryButton:hover", "background-color", "#eef4ff", "#334155" },
    { "QCheckBox", "spacing", "8px", "8px" },
    { "QCheckBox", "font-weight", "600", "600" },
    { "QCheckBox", "color", "#1e293b", "#e2e8f0" },
    { "QCheckBox", "background", "transparent", "transparent" },
    { "QCheckBox::indicator", "width", "18px", "18px" },
    { "QCheckBox::indicator", "height", "18px", "18px" },
    { "QTableWidget", "background-color", "#ffffff", "#111827" },
    { "QTableWidget", "border", "1px solid #d6e0ea", "1px solid #334155" },
    { "QTableWidget", "border-radius", "14px", "14px" },
    { "QTableWidget", "gridline-color", "#e6edf5", "#334155" },
    { "QTableWidget", "color", "#172033", "#f8fafc" },
    { "QHeaderView::section", "background-color", "#10256f", "#1e3a8a" },
    { "QHeaderView::section", "color", "white", "white" },
    { "QHeaderView::section", "padding", "12px 10px", "12px 10px" },
    { "QHeaderView::section", "border", "none", "none" },
    { "QHeaderView::section", "font-weight", "700", "700" },
    { "QScrollArea", "border", "none", "none" },
    { "QScrollArea", "background", "transparent", "transparent" },
    { "QFrame#LogoPreviewFrame", "background-color", "#f8fbff", "#0f172a" },
    { "QFrame#LogoPreviewFrame", "border", "1px dashed #cad6e5", "1px dashed #475569" },
    { "QFrame#LogoPreviewFrame", "border-radius", "14px", "14px" },
    { "QFrame#TopBanner", "background-color", "white", "#111827" },
    { "QFrame#TopBanner", "border", "1px solid #d9e3f0", "1px solid #334155" },
    { "QFrame#TopBanner", "border-radius", "18px", "18px" },
    { "QLabel#HeaderIconFrame", "background-color", "#f8fbff", "#0f172a" },
    { "QLabel#HeaderIconFrame", "border", "1px solid #d9e3f0", "1px solid #334155" },
    { "QLabel#HeaderIconFrame", "border-radius", "14px", "14px" },
    { "QFrame#UtilityBar", "background-color", "#f8fbff", "#111827" },
    { "QFrame#UtilityBar", "border", "1px solid #d9e3f0", "1px solid #334155" },
    { "QFrame#UtilityBar", "border-radius", "12px", "12px" },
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
constexpr StyleRow kSupportRows[] = {
    { "QPushButton", "background-color", "#25D366", "#16a34a" },
    { "QPushButton", "color", "white", "white" },
    { "QPushButton", "font-weight", "bold", "bold" },
    { "QPushButton", "border-radius", "10px", "10px" },
    { "QPushButton", "padding", "8px 14px", "8px 14px" },
    { "QPushButton:hover", "background-color", "#1ebe5d", "#15803d" },
};
constexpr StyleRow kWhatsappRows[] = {
    { "QPushButton", "background-color", "#128C7E", "#0f766e" },
    { "QPushButton", "color", "white", "white" },
    { "QPushButton", "font-weight", "bold", "bold" },
    { "QPushButton", "border-radius", "10px", "10px" },
    { "QPushButton", "padding", "8px 14px", "8px 14px" },
    { "QPushButton:hover", "background-color", "#0f766e", "#0d9488" },
};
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
constexpr StyleRow kPreviewSmallTextRows[] = {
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
    QString sheet;
    QString open_selector;
    bool in_rule = false;
    for (const StyleRow &row : rows) {
        const char *value = theme == Theme::Dark ? row.dark : row.light;
        const QString selector = QLatin1String(row.selector);
        if (!in_rule || selector != open_selector) {
            if (in_rule && !open_selector.isEmpty())
                sheet += QStringLiteral("}\n");
            if (!selector.isEmpty())
                sheet += selector + QStringLiteral(" {\n");
            open_selector = selector;
            in_rule = true;
        }
        if (!value)
            continue;
        sheet += (selector.isEmpty() ? QString() : QStringLiteral("    "))
            + QLatin1String(row.property) + QStringLiteral(": ") + QLatin1String(value)
            + QStringLiteral(";\n");
    }
    if (in_rule && !open_selector.isEmpty())
        sheet += QStringLiteral("}\n");
    return sheet;
}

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
    }
    return {};
}

} // namespace

Theme theme_from_name(const QString &name)
{
    return name == QLatin1String("dark") ? Theme::Dark : Theme::Light;
}

QString window_style_sheet(Theme theme)
{
    return compose(kWindowRows, theme);
}

QString widget_style_sheet(ThemedWidget widget, Theme theme)
{
    return compose(rows_of(widget), theme);
}

QString theme_button_caption(Theme theme)
{
    return theme == Theme::Dark ? QStringLiteral("\u2600 Light Mode")
                                : QStringLiteral("\U0001F319 Dark Mode");
}
