#pragma once

#include <QColor>
#include <QString>

enum class Theme { Light, Dark };

// "dark" selects the dark look; any other value the light one.
Theme theme_from_name(const QString &name);

// The style sheet set on the main window, reaching every widget and dialog in it; each look's
// sheet is a resource (resources/light.qss, resources/dark.qss).
QString window_style_sheet(Theme theme);

// The widgets whose own look follows the theme.
enum class ThemedWidget {
    StatusLabel,
    EditionBadge,
    SupportButton,
    WhatsappButton,
    PreviewBox,
    PreviewLogo,
    PreviewBusinessName,
    PreviewTagline,
    PreviewCustomer,
    PreviewDocNumber,
    PreviewTemplate,
    PreviewNotes,
    LogoHintTitle,
    LogoPreview,
    FolderLabel,
};

QString widget_style_sheet(ThemedWidget widget, Theme theme);

// The theme button names the look a click switches to.
QString theme_button_caption(Theme theme);

// The document type's colour on the preview card: the template's colour, or the nearest tint of
// it that reads on the card in this look.
QString card_accent(const QString &template_colour, Theme theme);

// Saturdays and Sundays in the date field's calendar: a red that reads in this look.
QColor weekend_colour(Theme theme);
