// From true colour to palette indices: nearest colour, ordered dithering between the two
// palette colours that best mix to each pixel, and a median-cut palette for up to 256 colours.
#pragma once

#include "zelvane/render/image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zelvane::render {

// The index of the palette colour closest to c (squared RGB distance; the lowest index wins a tie).
std::uint8_t nearest_index(Rgb c, std::span<const Rgb> palette);

// Every pixel mapped to its nearest palette colour; for large palettes (a 256-colour animation).
Canvas map_nearest(const RgbImage& image, std::span<const Rgb> palette);

// Ordered (8x8 Bayer) dithering for small palettes: each pixel takes one of the two palette
// colours whose mixture comes closest to it, in the proportion the threshold map gives.
// choices limits the colours used (empty: all of the palette); keep it to 16 or fewer entries.
Canvas dither(const RgbImage& image, std::span<const Rgb> palette, std::span<const std::uint8_t> choices = {});

// A palette of at most count colours that represents samples well (median cut, deterministic).
std::vector<Rgb> median_cut(std::span<const Rgb> samples, std::size_t count);

} // namespace zelvane::render
