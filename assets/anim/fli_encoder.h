// Writes an animation as an Autodesk FLI file: 320 x 200 pixels of 256 colours, the first frame a
// byte-run full frame with the colour map, each later frame the line-compressed difference from the
// one before (or a full frame where that is smaller), and a ring frame that turns the last picture
// back into the first so that a player can loop from the second frame.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zelvane::anim {

inline constexpr int fli_width = 320;
inline constexpr int fli_height = 200;

using Picture = std::array<std::uint8_t, fli_width * fli_height>; // colour indices, rows top down

struct Colour {
    std::uint8_t red, green, blue; // 0..63, as the VGA's colour registers take them
};
using Palette = std::array<Colour, 256>;

// `interval` is the time between frames in 1/70 s. The pictures must not be empty.
std::vector<std::uint8_t> encode_fli(std::span<const Picture> pictures, const Palette& palette, std::uint16_t interval);

} // namespace zelvane::anim
