// The VGA card: video memory one byte per pixel, the 16 attribute-palette registers and the
// 256 DAC registers with their power-on values.
#include "zelvane/machine.h"
#include "services.h"

namespace zelvane {

void reset_video_state(Video& video) {
    // Registers 0-5 and 7 show DAC 0-5 and 7, register 6 shows DAC 20 (brown), 8-15 show 56-63.
    constexpr std::array<std::uint8_t, 16> power_on{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    video.palette = power_on;
    // DAC 0-63 hold the EGA colours rgbRGB: the high bits at two thirds, the low at one third.
    for (int i = 0; i < 64; ++i) {
        auto level = [i](int high_bit, int low_bit) {
            return static_cast<std::uint8_t>(((i >> high_bit) & 1) * 42 + ((i >> low_bit) & 1) * 21);
        };
        video.dac[i] = {level(2, 5), level(1, 4), level(0, 3)};
    }
}

} // namespace zelvane
