// "3d.FLI", the animation the hands-on lesson ends with: the lesson's box and gold sphere on the
// checkered floor under the blue sky of the demonstration's rendering, lit as there, while the
// camera swings slowly round them at its own height and distance, out one way, back through its
// starting place, out the other way and back, so the animation loops without a jump.
#pragma once

#include "anim/fli_encoder.h"

#include <cstdint>
#include <vector>

namespace zelvane::anim {

inline constexpr int animation_frames = 96;
inline constexpr std::uint16_t frame_interval = 5; // in 1/70 s
// The colour registers the gold sphere is drawn in, and no other part of the picture; the sky,
// the light tiles and the dark tiles have theirs too.
inline constexpr int sphere_first_colour = 105;
inline constexpr int sphere_colour_count = 100;
inline constexpr int sky_first_colour = 1, sky_colour_count = 40;
inline constexpr int light_tile_first_colour = 205, light_tile_colour_count = 31;
inline constexpr int dark_tile_first_colour = 236, dark_tile_colour_count = 20;

struct Animation {
    Palette palette;
    std::vector<Picture> pictures;
};

// Deterministic: the same pictures and palette on every run.
Animation lesson_animation();

} // namespace zelvane::anim
