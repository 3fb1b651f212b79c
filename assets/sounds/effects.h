// The lessons' two sound effects, synthesised: a soft click when the learner goes on and a
// water drop when the learner leaves.
#pragma once

#include <vector>

namespace zelvane::sounds {

inline constexpr int effect_rate = 22050; // samples a second

std::vector<float> advance_click(); // "kyrl.dat": 80 ms
std::vector<float> water_drop();    // "water.dat": 600 ms

} // namespace zelvane::sounds
