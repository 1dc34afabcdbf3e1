#pragma once

// The loops under the canvas's fills and mixes, one row of RGBA pixels (R, G, B, A bytes) at a
// time. Each has a plain form and, on x86, an SSE2 form that gives the very same bytes;
// `portable` picks the plain one, so that tests can hold the two against each other.
//
// A mix gives every channel, alpha included, page * (255 - a) / 255 + source * a / 255 rounded
// to the nearest integer, with an alpha of 255 for the source: an opaque page stays opaque, and
// a weight of 0 leaves the page as it was.

#include <cstdint>

namespace canvas_rows {

// `count` pixels set to the colour, alpha 255.
void fill(std::uint8_t *pixels, int count, std::uint8_t r, std::uint8_t g, std::uint8_t b,
    bool portable = false);

// Each pixel mixed with the colour at the weight of its byte in `weights`.
void blend_colour(std::uint8_t *pixels, const std::uint8_t *weights, int count, std::uint8_t r,
    std::uint8_t g, std::uint8_t b, bool portable = false);

// Each pixel mixed with the source pixel beside it at the weight of the source's alpha.
void blend_pixels(
    std::uint8_t *pixels, const std::uint8_t *source, int count, bool portable = false);

} // namespace canvas_rows
