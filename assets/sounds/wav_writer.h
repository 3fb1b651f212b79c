// Writes a mono sound as a RIFF WAVE file of 16-bit PCM, the form the sound-effect program plays.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zelvane::sounds {

// Samples from -1 to 1; anything beyond is clipped.
std::vector<std::uint8_t> write_wav(std::span<const float> samples, int rate);

} // namespace zelvane::sounds
