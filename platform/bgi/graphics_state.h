// What the graphics library's files share: the program's drawing state (colour, fill, write
// mode, text style, the last result) and the screen it draws on.
#pragma once
#include "graphics.h"
#include "zelvane/machine.h"

#include <cstdint>

namespace zelvane::bgi {

struct State {
    bool driver_registered = false;
    int result = grOk;
    int color = WHITE;
    int fill_pattern = SOLID_FILL;
    int fill_color = WHITE;
    int write_mode = COPY_PUT;
    int bk_color = BLACK;
    int text_size = 1;
    int text_horiz = LEFT_TEXT;
    int text_vert = TOP_TEXT;
};

// One per program: each program that starts graphics has its own library state, while the
// machine it draws on is shared.
State& state();

inline void fail(int code) {
    state().result = code;
}

// The machine when its card is in the 640x480 16-colour mode, else null: the library draws
// only into that mode's memory and leaves a text or 256-colour screen alone.
inline Machine* screen() {
    Machine& m = machine();
    return m.hardware.video.mode == static_cast<std::uint8_t>(VideoMode::Vga16) ? &m : nullptr;
}

inline bool on_screen(int x, int y) {
    return static_cast<unsigned>(x) < static_cast<unsigned>(kScreenWidth) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(kScreenHeight);
}

inline std::uint8_t& pixel_at(Video& video, int x, int y) {
    return video.memory[y * kScreenWidth + x];
}

// Sets one pixel, leaving out pixels off the screen.
inline void plot(Video& video, int x, int y, std::uint8_t colour) {
    if (on_screen(x, y)) pixel_at(video, x, y) = colour;
}

inline std::uint8_t colour_index(int colour) {
    return static_cast<std::uint8_t>(colour & 0x0F);
}

// Resets colour, fill, write mode and text style to what a graphics start leaves.
void reset_drawing_state();

} // namespace zelvane::bgi
