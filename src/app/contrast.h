#pragma once

class QColor;

// WCAG 2 relative luminance of an opaque colour: 0 for black, 1 for white.
double relative_luminance(const QColor &colour);

// WCAG 2 contrast ratio of two opaque colours, from 1 (the same) to 21 (black on white).
double contrast_ratio(const QColor &first, const QColor &second);

// The colour itself when it reads on the background at the given ratio (AA for body text by
// default); otherwise the least tint of it toward white, or shade toward black on a light
// background, that does. The hue stays the template's, only lighter or darker.
QColor readable_on(const QColor &colour, const QColor &background, double ratio = 4.5);
