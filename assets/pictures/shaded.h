// Shaded pictures in a 16-colour palette: every object of a rendering dithered with the few
// colours that suit it, so a gold ball stays gold and a grey box grey.
#pragma once

#include "pictures.h"

#include <initializer_list>

namespace zelvane::pictures {

// layers[0] colours the background, layers[i + 1] object i; objects beyond the list take the
// background's colours.
Canvas dither_parts(const Rendering& shot, std::span<const Rgb> palette,
                    std::initializer_list<std::span<const std::uint8_t>> layers);

// Only the pixels where an object was seen, copied onto canvas at (x, y).
void overlay_objects(Canvas& canvas, const Canvas& picture, const Rendering& shot, int x, int y);

} // namespace zelvane::pictures
