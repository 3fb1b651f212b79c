// The monitor's side of the VGA: turns the machine's video state into the RGB picture it
// shows.  Mode 12h is 640x480 through the palette registers and the DAC, mode 13h 320x200
// through the DAC, and text mode shows a black 640x480 screen (no text is kept).  Each 6-bit
// DAC level v becomes v * 255 / 63.
#pragma once
#include "zelvane/machine.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zelvane {

using Rgb = std::array<std::uint8_t, 3>;

struct ScreenSize {
    int width = 0, height = 0;
    bool operator==(const ScreenSize&) const = default;
};

// The picture size of the video state's mode.
ScreenSize screen_size(const Video& video);
// The colour the monitor shows for DAC register index.
Rgb dac_colour(const Video& video, int index);
// The colour shown at (x, y) of the picture; black outside it.
Rgb screen_pixel(const Video& video, int x, int y);
// The whole picture, row after row, three bytes per pixel.  With a mouse driver whose pointer
// is shown (counter at 0), the pointer is laid over it as the driver draws it: the screen mask
// ANDed with the colour index, then the cursor mask XORed onto it, hot spot at the pointer's
// position (in mode 13h the driver's x runs 0-639 and is halved).
std::vector<std::uint8_t> render_screen(const Video& video, const MouseDriver* pointer = nullptr);

} // namespace zelvane
