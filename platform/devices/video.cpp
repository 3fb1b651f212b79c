// The VGA card and its BIOS (int 10h): video memory one byte per pixel, the 16 attribute-palette
// registers and the 256 DAC registers with the values a mode set loads, and the BIOS functions
// the programs use: set and get mode, load one or a block of DAC registers, palette registers.
#include "zelvane/dac.h"
#include "zelvane/machine.h"
#include "services.h"
#include "vga.h"

#include <algorithm>
#include <cstring>

namespace zelvane {

namespace {

using Rgb = std::array<std::uint8_t, 3>;
using Dac = std::array<Rgb, 256>;

// The 64 colours of the 16-colour modes, rgbRGB: the high bits at two thirds, the low at one third.
constexpr Rgb ega_colour(int i) {
    auto level = [i](int high_bit, int low_bit) {
        return static_cast<std::uint8_t>(((i >> high_bit) & 1) * 42 + ((i >> low_bit) & 1) * 21);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

// The 256-colour set of mode 13h: the 16 standard colours, a 16-step grey ramp, then nine rings
// of 24 hues (three intensities, each at high, medium and low saturation), then black.
constexpr Dac default_256_colours() {
    Dac dac{};
    constexpr int standard[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int i = 0; i < 16; ++i)
        dac[i] = ega_colour(standard[i]);
    constexpr std::uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i)
        dac[16 + i] = {grey[i], grey[i], grey[i]};
    // Each ring walks blue -> magenta -> red -> yellow -> green -> cyan -> blue over five levels
    // from the ring's lowest (saturation) to its highest (intensity) component value.
    constexpr std::uint8_t levels[9][5] = {
        {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}, {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28},
        {20, 22, 24, 26, 28}, {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
    };
    for (int ring = 0; ring < 9; ++ring) {
        const auto& a = levels[ring];
        for (int hue = 0; hue < 24; ++hue) {
            int step = hue % 4, side = hue / 4;
            std::uint8_t up = a[step], down = a[4 - step], lo = a[0], hi = a[4];
            Rgb c{};
            switch (side) {
            case 0:
                c = {up, lo, hi};
                break; // blue, red rising
            case 1:
                c = {hi, lo, down};
                break; // magenta, blue falling
            case 2:
                c = {hi, up, lo};
                break; // red, green rising
            case 3:
                c = {down, hi, lo};
                break; // yellow, red falling
            case 4:
                c = {lo, hi, up};
                break; // green, blue rising
            default:
                c = {lo, down, hi};
                break; // cyan, green falling
            }
            dac[32 + ring * 24 + hue] = c;
        }
    }
    return dac; // 248-255 stay black
}

constexpr Dac kDefault256 = default_256_colours();

// The 16-colour and text modes load the 64 EGA colours into DAC 0-63; the rest of the DAC keeps
// the 256-colour set so that nothing there is left undefined.
void load_16_colour_dac(Video& video) {
    video.dac = kDefault256;
    for (int i = 0; i < 64; ++i)
        video.dac[i] = ega_colour(i);
}

void reset_graphics_controller(Video& video) {
    video.gc_index = 0;
    video.gc_mode = 0;
    video.gc_bitmask = 0xFF;
    video.latches = {};
}

std::uint8_t six_bits(unsigned value) {
    return static_cast<std::uint8_t>(value & 0x3F);
}

// Function 0Fh reports the text columns of the mode: 40 in mode 13h, 80 in the others.
std::uint8_t columns_of(std::uint8_t mode) {
    return mode == 0x13 ? 40 : 80;
}

void set_palette_and_border(Video& video, const std::uint8_t* table) {
    for (int i = 0; i < 16; ++i)
        video.palette[i] = six_bits(table[i]);
    // table[16] is the border colour, which this card does not show
}

} // namespace

void load_dac(Video& video, unsigned first, std::span<const std::uint8_t> rgb) {
    if (first >= 256) return;
    const std::size_t count = std::min<std::size_t>(rgb.size() / 3, 256 - first);
    for (std::size_t i = 0; i < count; ++i)
        video.dac[first + i] = {six_bits(rgb[3 * i]), six_bits(rgb[3 * i + 1]), six_bits(rgb[3 * i + 2])};
}

void reset_video_state(Video& video) {
    video.palette = kDefaultPalette;
    load_16_colour_dac(video);
    reset_graphics_controller(video);
}

bool set_video_mode(Video& video, std::uint8_t mode, bool keep_memory) {
    if (mode != 0x03 && mode != 0x12 && mode != 0x13) return false;
    video.mode = mode;
    if (mode == 0x13) {
        for (int i = 0; i < 16; ++i)
            video.palette[i] = static_cast<std::uint8_t>(i);
        video.dac = kDefault256;
    } else {
        video.palette = kDefaultPalette;
        load_16_colour_dac(video);
    }
    reset_graphics_controller(video);
    if (!keep_memory) video.memory.fill(0);
    return true;
}

void video_bios(REGS& in, REGS& out, SREGS* seg) {
    REGS r = in; // in and out may be the same record
    Machine& m = machine();
    Video& video = m.hardware.video;
    auto far_bytes = [&]() -> const std::uint8_t* {
        if (!seg) return nullptr;
        return static_cast<const std::uint8_t*>(MK_FP(seg->es, r.x.dx));
    };
    switch (r.h.ah) {
    case 0x00: // set mode; bit 7 of AL keeps the memory
        if (set_video_mode(video, r.h.al & 0x7F, (r.h.al & 0x80) != 0)) {
            // the cleared graphics screen is not shown until the program has drawn on it
            if (video.mode == 0x03)
                release_picture(m);
            else
                hold_picture(m);
            video_changed(m);
        }
        break;
    case 0x0F: // get mode
        r.h.al = video.mode;
        r.h.ah = columns_of(video.mode);
        r.h.bh = 0;
        break;
    case 0x10:
        switch (r.h.al) {
        case 0x00: // one palette register
            if (r.h.bl < 16) {
                video.palette[r.h.bl] = six_bits(r.h.bh);
                video_changed(m);
            }
            break;
        case 0x02: // all 16 palette registers and the border from ES:DX
            if (const std::uint8_t* table = far_bytes()) {
                set_palette_and_border(video, table);
                video_changed(m);
            }
            break;
        case 0x10: // one DAC register
            if (r.x.bx < 256) {
                video.dac[r.x.bx] = {six_bits(r.h.dh), six_bits(r.h.ch), six_bits(r.h.cl)};
                video_changed(m);
            }
            break;
        case 0x12: // a block of DAC registers from ES:DX
            if (const std::uint8_t* table = far_bytes()) {
                // the registers past 255 are not loaded, so neither are their bytes read
                const unsigned count = r.x.bx < 256 ? std::min<unsigned>(r.x.cx, 256u - r.x.bx) : 0;
                load_dac(video, r.x.bx, std::span(table, std::size_t{count} * 3));
            }
            video_changed(m);
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    out = r;
}

} // namespace zelvane
