// The monitor: what the VGA's video memory, palette registers and DAC look like as RGB.  The
// display window and the test driver's snapshots both show the screen through this.
#include "zelvane/screen.h"

namespace zelvane {

namespace {

// Converts video memory to RGB in stages: a pixel's byte becomes a colour index, the index goes
// through the palette in the 16-colour mode, and the DAC's six-bit levels are widened to eight. A
// whole picture does this once per colour rather than per pixel, then lays the mouse pointer over
// the finished RGB. The video state is only read.
bool in_mode(const Video& video, VideoMode mode) {
    return video.mode == static_cast<std::uint8_t>(mode);
}

// Scales 0..63 to 0..255 so that full level is full white: 63 gives 255 and 32 gives 129. The two
// upper bits are dropped first.
std::uint8_t level(std::uint8_t six_bit) {
    return static_cast<std::uint8_t>((six_bit & 0x3F) * 255 / 63);
}

// The colour index of video memory at (x, y), or -1 outside the picture or in text mode.
int colour_index(const Video& video, ScreenSize size, int x, int y) {
    if (x < 0 || y < 0 || x >= size.width || y >= size.height) return -1;
    if (in_mode(video, VideoMode::Vga16)) return video.memory[y * size.width + x] & 0x0F;
    if (in_mode(video, VideoMode::Vga256)) return video.memory[y * size.width + x];
    return -1;
}

Rgb shown_colour(const Video& video, int index) {
    if (index < 0) return {0, 0, 0};
    if (in_mode(video, VideoMode::Vga16)) return dac_colour(video, video.palette[index] & 0x3F);
    return dac_colour(video, index);
}

void lay_pointer(const Video& video, ScreenSize size, const MouseDriver& mouse, std::vector<std::uint8_t>& rgb) {
    if (!mouse.present || mouse.visible < 0) return;
    if (!in_mode(video, VideoMode::Vga16) && !in_mode(video, VideoMode::Vga256)) return;
    const bool wide = in_mode(video, VideoMode::Vga256);
    // The driver's x runs over twice the 320 columns of the 256-colour mode, so x = 300 lands on
    // column 150. The hot spot is taken off after halving, because the shape is in screen pixels.
    const int left = (wide ? mouse.x / 2 : mouse.x) - mouse.shape.hot_x;
    const int top = mouse.y - mouse.shape.hot_y;
    const int all_bits = wide ? 0xFF : 0x0F;
    for (int row = 0; row < 16; ++row) {
        for (int col = 0; col < 16; ++col) {
            const int x = left + col, y = top + row;
            const int index = colour_index(video, size, x, y);
            // Clips a pointer that hangs over an edge.
            if (index < 0) continue;
            const unsigned bit = 0x8000u >> col;
            int shown = index;
            // The masks work on colour indices, as AND then XOR: a clear screen bit gives 0, and a
            // set cursor bit then flips it to 15 or 255. With both bits set the colour beneath is
            // inverted, 5 becoming 10 in 16 colours.
            if (!(mouse.shape.screen_mask[row] & bit)) shown = 0;
            if (mouse.shape.cursor_mask[row] & bit) shown ^= all_bits;
            if (shown == index) continue;
            const Rgb c = shown_colour(video, shown);
            const auto at = static_cast<std::ptrdiff_t>((static_cast<std::size_t>(y) * size.width + x) * 3);
            std::copy(c.begin(), c.end(), rgb.begin() + at);
        }
    }
}

} // namespace

ScreenSize screen_size(const Video& video) {
    // Any other mode, text included, gets the full size, and its picture stays black.
    if (in_mode(video, VideoMode::Vga256)) return {320, 200};
    return {kScreenWidth, kScreenHeight};
}

Rgb dac_colour(const Video& video, int index) {
    const auto& d = video.dac[static_cast<std::size_t>(index) & 0xFF];
    return {level(d[0]), level(d[1]), level(d[2])};
}

Rgb screen_pixel(const Video& video, int x, int y) {
    return shown_colour(video, colour_index(video, screen_size(video), x, y));
}

std::vector<std::uint8_t> render_screen(const Video& video, const MouseDriver* pointer) {
    const ScreenSize size = screen_size(video);
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size.width) * size.height * 3, 0);
    if (in_mode(video, VideoMode::Vga16) || in_mode(video, VideoMode::Vga256)) {
        // one lookup table per picture: the 16 or 256 colours as shown
        std::array<Rgb, 256> shown{};
        const int mask = in_mode(video, VideoMode::Vga16) ? 0x0F : 0xFF;
        // All 256 entries are filled even for 16 colours, since a memory byte indexes the table
        // unmasked: 0x13 must show as colour 3, just as it does for a single pixel.
        for (int i = 0; i < 256; ++i)
            shown[i] = shown_colour(video, i & mask);
        const std::size_t pixels = static_cast<std::size_t>(size.width) * size.height;
        for (std::size_t p = 0; p < pixels; ++p) {
            const Rgb& c = shown[video.memory[p]];
            rgb[p * 3] = c[0];
            rgb[p * 3 + 1] = c[1];
            rgb[p * 3 + 2] = c[2];
        }
    }
    if (pointer) lay_pointer(video, size, *pointer, rgb);
    return rgb;
}

} // namespace zelvane
