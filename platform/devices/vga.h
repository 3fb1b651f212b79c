// What the VGA pieces share inside the platform: the mode switch the video BIOS performs and
// the attribute-palette values a mode starts with.
#pragma once
#include "zelvane/machine.h"

#include <array>
#include <cstdint>

namespace zelvane {

// Attribute registers after a mode set of the 16-colour and text modes: 0-5 and 7 show DAC
// 0-5 and 7, 6 shows DAC 20 (brown), 8-15 show 56-63.
inline constexpr std::array<std::uint8_t, 16> kDefaultPalette{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// Bytes of one bit plane in the 640x480 16-colour mode, as seen through segment A000h.
inline constexpr int kPlaneBytes = kScreenWidth * kScreenHeight / 8;
inline constexpr int kMode13Bytes = 320 * 200;

// Sets one of the modes 03h, 12h, 13h as the BIOS does: palette registers, DAC and graphics
// controller back to the mode's defaults, memory cleared unless keep_memory; other modes are
// refused (false) and nothing changes.
bool set_video_mode(Video& video, std::uint8_t mode, bool keep_memory = false);

} // namespace zelvane
