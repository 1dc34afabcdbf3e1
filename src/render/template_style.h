#pragma once

// The three colour templates of the receipt page.
//
//   TemplateStyle get_template_style(const QString &template_name);
//       "Classic Blue", "Minimal Clean" or "Premium Corporate", matched exactly (case
//       sensitive); any other name, the empty one included, gives "Classic Blue".
//   QStringList template_names();
//       the three names in their table order, for a selector.

#include "render/canvas.h"

#include <QString>
#include <QStringList>

struct TemplateStyle {
    Rgb top_bar;
    Rgb bottom_bar;
    Rgb primary; // business name, banner, captions, frames, grid lines, totals labels
    Rgb accent; // document title and its underline
    Rgb text; // body text
    Rgb muted; // tagline
    Rgb light_fill; // light columns, notes box, totals cells
    Rgb paper; // page background; text and separators on primary fills
    int watermark_opacity = 0; // alpha 0 to 255 given to the watermark's visible pixels
    Rgb card_accent; // the document type on the window's live card, in the light look
    friend bool operator==(const TemplateStyle &, const TemplateStyle &) = default;
};

TemplateStyle get_template_style(const QString &template_name);

QStringList template_names();
