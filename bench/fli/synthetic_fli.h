// A synthetic animation for the benchmark when the lesson's own is not there: a ball and a bar
// moving over a shaded background, a byte-run first frame, line deltas, and the ring frame.
#pragma once
#include <cstdint>
#include <vector>

std::vector<std::uint8_t> synthetic_fli(int frames);
