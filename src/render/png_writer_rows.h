#pragma once

// The row kernels of the PNG writer (png_writer.cpp): 4-byte pixels unpacked to R, G, B, and
// each row filtered "Up" or "Sub" into the form the PNG holds, its filter byte first.
//
// `portable` picks the plain C++ kernels that processors without SSSE3 run; they give the same
// bytes, so tests can hold the two against each other on any machine.

#include <cstddef>
#include <cstdint>

#include "render/png_writer.h"

// R, G, B of each pixel of a row of `width` 4-byte pixels.
using ColourRow = void (*)(const std::uint8_t *row, int width, std::uint8_t *out);
// Null for PixelOrder::rgb, whose rows need no unpacking.
ColourRow colour_row_for(PixelOrder order, bool portable);

// One row as the PNG holds it: the filter byte, then the `bytes` colour bytes filtered by Up
// (less the row above) or Sub (less the pixel to the left), whichever leaves fewer nonzero
// bytes. `above` is null for the first row, which goes in as it is (or Sub-filtered).
// `sub_scratch` holds `bytes`.
void filter_row(const std::uint8_t *row, const std::uint8_t *above, std::size_t bytes,
    std::uint8_t *out, std::uint8_t *sub_scratch);

// filter_row of a row of 4-byte pixels below another one, without unpacking either first.
// `sub_scratch` holds three rows of colour bytes (9 * width).
using FilterPixelRow = void (*)(const std::uint8_t *source, const std::uint8_t *above, int width,
    std::uint8_t *out, std::uint8_t *sub_scratch);
// Null for PixelOrder::rgb.
FilterPixelRow filter_pixel_row_for(PixelOrder order, bool portable);
