// The colour registers as the card loads them: the one way a block of 6-bit red, green, blue
// triples reaches the DAC, for the video BIOS service and for the FLI player alike.
#pragma once
#include "zelvane/machine.h"

#include <cstdint>
#include <span>

namespace zelvane {

// Loads registers first, first + 1, ... from the triples in rgb (its length a multiple of
// three; a last partial triple is left out), each component cut to its low six bits.  Registers
// past 255 are left out.  The caller bumps the video generation once its whole change is made.
void load_dac(Video& video, unsigned first, std::span<const std::uint8_t> rgb);

} // namespace zelvane
