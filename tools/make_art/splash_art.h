#pragma once

#include <QImage>
#include <QRect>

struct ArtFonts;

namespace splash_art {
constexpr int width = 1250;
constexpr int height = 560;
// Where the splash window draws its progress bar over the picture; the art keeps it clear.
constexpr QRect progress_bar { 110, 375, 140, 10 };
} // namespace splash_art

// The calm gradient with its glow and rings, nothing else.
QImage render_splash_background();

// The whole splash picture: background, the icon, product name, tagline, the "Loading…" caption
// above the bar, "by Norvale" and the receipt illustration on the right.
QImage render_splash(const ArtFonts &fonts);
