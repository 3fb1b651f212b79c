// The graphics library's start and end: the linked-in VGA driver, initgraph into the 640x480
// 16-colour mode through the video BIOS, the last result and its message, and the drawing
// state (colour, fill, write mode) that the drawing routines read.
#include "graphics.h"
#include "graphics_state.h"
#include "process.h"
#include "services.h"
#include "vga.h"

namespace zelvane::bgi {

State& state() {
    return process().graphics;
}

void reset_drawing_state() {
    State& s = state();
    s.color = WHITE;
    s.fill_pattern = SOLID_FILL;
    s.fill_color = WHITE;
    s.write_mode = COPY_PUT;
    s.bk_color = BLACK;
    s.text_size = 1;
    s.text_horiz = LEFT_TEXT;
    s.text_vert = TOP_TEXT;
}

namespace {

void set_mode_through_bios(std::uint8_t mode) {
    REGS r{};
    r.h.ah = 0x00;
    r.h.al = mode;
    video_bios(r, r, nullptr);
}

} // namespace
} // namespace zelvane::bgi

using namespace zelvane;
using namespace zelvane::bgi;

// The driver's code is linked in; its address is only the token that registerbgidriver checks.
void EGAVGA_driver(void) {}

int registerbgidriver(void (*driver)(void)) {
    if (driver != EGAVGA_driver) {
        fail(grInvalidDriver);
        return grInvalidDriver;
    }
    state().driver_registered = true;
    return VGA;
}

void initgraph(int* graphdriver, int* graphmode, const char* /*pathtodriver: no driver files*/) {
    State& s = state();
    int driver = graphdriver ? *graphdriver : DETECT;
    int mode = graphmode ? *graphmode : VGAHI;
    auto refuse = [&](int code) {
        s.result = code;
        if (graphdriver) *graphdriver = code;
    };
    if (!machine().hardware.has_vga) return refuse(grNotDetected);
    if (driver == DETECT) {
        driver = VGA;
        mode = VGAHI;
    } else if (driver != VGA) {
        return refuse(grInvalidDriver);
    } else if (mode != VGAHI) {
        return refuse(grInvalidMode); // only the 640x480 mode is built
    }
    if (!s.driver_registered) return refuse(grFileNotFound);

    set_mode_through_bios(static_cast<std::uint8_t>(VideoMode::Vga16)); // clears memory, palette, DAC
    reset_drawing_state();
    if (graphdriver) *graphdriver = driver;
    if (graphmode) *graphmode = mode;
    s.result = grOk;
}

int graphresult(void) {
    State& s = state();
    int result = s.result;
    s.result = grOk;
    return result;
}

const char* grapherrormsg(int errorcode) {
    switch (errorcode) {
    case grOk:
        return "No error";
    case grNoInitGraph:
        return "(BGI) graphics not installed";
    case grNotDetected:
        return "Graphics hardware not detected";
    case grFileNotFound:
        return "Device driver file not found";
    case grInvalidDriver:
        return "Invalid device driver file";
    case grNoLoadMem:
        return "Not enough memory to load driver";
    case grNoScanMem:
        return "Out of memory in scan fill";
    case grNoFloodMem:
        return "Out of memory in flood fill";
    case grFontNotFound:
        return "Font file not found";
    case grNoFontMem:
        return "Not enough memory to load font";
    case grInvalidMode:
        return "Invalid graphics mode for selected driver";
    case grError:
        return "Graphics error";
    case grIOerror:
        return "Graphics I/O error";
    case grInvalidFont:
        return "Invalid font file";
    case grInvalidFontNum:
        return "Invalid font number";
    case grInvalidVersion:
        return "Invalid version number";
    default:
        return "Unknown graphics error";
    }
}

// Back to the text screen, where a program's last messages are read.
void closegraph(void) {
    set_mode_through_bios(static_cast<std::uint8_t>(VideoMode::Text));
}

int getmaxx(void) {
    return kScreenWidth - 1;
}
int getmaxy(void) {
    return kScreenHeight - 1;
}

void setcolor(int color) {
    state().color = color & 0x0F;
}
int getcolor(void) {
    return state().color;
}

void setfillstyle(int pattern, int color) {
    if (pattern < EMPTY_FILL || pattern >= USER_FILL) return fail(grError); // no user pattern is ever set
    state().fill_pattern = pattern;
    state().fill_color = color & 0x0F;
}

void setwritemode(int mode) {
    if (mode == COPY_PUT || mode == XOR_PUT) state().write_mode = mode;
}
