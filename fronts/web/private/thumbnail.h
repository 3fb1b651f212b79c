// A learner's screen made small for the teacher's page: 160x120 whatever the mode (the 320x200
// animation at 4:3, as the page shows it), each pixel the average colour of the screen pixels it
// covers, without the pointer.  The message, little-endian:
//   u8 'P', u32 seat, u16 width, u16 height, then width x height x (red, green, blue)
#pragma once
#include <cstdint>
#include <vector>

#include "frames.h"
#include "protocol.h"

namespace zelvane::web {

inline constexpr int kThumbnailWidth = 160, kThumbnailHeight = 120;

// The thumbnail's pixels, three bytes each, row after row.
std::vector<std::uint8_t> thumbnail_pixels(const Picture& picture);
std::vector<std::uint8_t> thumbnail_message(std::uint32_t seat, const Picture& picture);

} // namespace zelvane::web
