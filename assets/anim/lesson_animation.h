// "3d.FLI", the animation the hands-on lesson ends with: the lesson's box and gold sphere on a
// floor, lit as in the demonstration, while the camera swings slowly round them at its own height
// and distance, out one way, back through its starting place, out the other way and back, so the
// animation loops without a jump.
#pragma once

#include "anim/fli_encoder.h"

#include <cstdint>
#include <vector>

namespace zelvane::anim {

inline constexpr int animation_frames = 96;
inline constexpr std::uint16_t frame_interval = 5; // in 1/70 s
// The colour registers the gold sphere is drawn in, and no other part of the picture.
inline constexpr int sphere_first_colour = 105;
inline constexpr int sphere_colour_count = 100;

struct Animation {
    Palette palette;
    std::vector<Picture> pictures;
};

// Deterministic: the same pictures and palette on every run.
Animation lesson_animation();

} // namespace zelvane::anim
