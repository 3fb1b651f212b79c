// The graphics library's built-in 8x8 font: 256 glyphs in code page 437 order, eight rows of
// eight pixels each, most significant bit leftmost.  The table is drawn at build time from a
// packaged PC font (platform/font8x8/).
#pragma once
#include <array>
#include <cstdint>

namespace zelvane {

using Glyph8x8 = std::array<std::uint8_t, 8>;
extern const std::array<Glyph8x8, 256> kFont8x8;

} // namespace zelvane
