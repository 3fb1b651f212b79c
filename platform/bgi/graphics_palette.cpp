// The graphics library's colours: the 16 attribute-palette registers that turn a colour number
// into a DAC register, the DAC registers' 6-bit red, green and blue, and the background colour
// (palette register 0), all set through the video BIOS as the old driver did.
#include "graphics.h"
#include "graphics_state.h"
#include "services.h"
#include "vga.h"

#include <algorithm>

using namespace zelvane;
using namespace zelvane::bgi;

namespace {

void bios_set_palette_register(int colornum, int value) {
    REGS r{};
    r.x.ax = 0x1000;
    r.h.bl = static_cast<unsigned char>(colornum);
    r.h.bh = static_cast<unsigned char>(value & 0x3F);
    video_bios(r, r, nullptr);
}

} // namespace

void setpalette(int colornum, int color) {
    if (colornum < 0 || colornum > MAXCOLORS) return fail(grError);
    bios_set_palette_register(colornum, color);
}

// An entry of -1 (any negative value) leaves that register as it is.
void setallpalette(const struct palettetype* palette) {
    if (!palette) return;
    int entries = std::min<int>(palette->size, MAXCOLORS + 1);
    for (int i = 0; i < entries; ++i)
        if (palette->colors[i] >= 0) bios_set_palette_register(i, palette->colors[i]);
}

void getpalette(struct palettetype* palette) {
    if (!palette) return;
    const Video& video = machine().hardware.video;
    palette->size = MAXCOLORS + 1;
    for (int i = 0; i <= MAXCOLORS; ++i)
        palette->colors[i] = static_cast<signed char>(video.palette[i]);
}

// The low six bits of each component are the DAC's value.
void setrgbpalette(int colornum, int red, int green, int blue) {
    if (colornum < 0 || colornum > 255) return fail(grError);
    REGS r{};
    r.x.ax = 0x1010;
    r.x.bx = static_cast<unsigned short>(colornum);
    r.h.dh = static_cast<unsigned char>(red & 0x3F);
    r.h.ch = static_cast<unsigned char>(green & 0x3F);
    r.h.cl = static_cast<unsigned char>(blue & 0x3F);
    video_bios(r, r, nullptr);
}

// The background is colour 0: it shows whatever the default palette gives colour c.
void setbkcolor(int color) {
    const int c = color & 0x0F;
    state().bk_color = c;
    bios_set_palette_register(0, kDefaultPalette[c]);
}

int getbkcolor(void) {
    return state().bk_color;
}
