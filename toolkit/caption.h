// Where the controls put a Chinese caption: centred by 8 pixels per byte (16 per character,
// though the glyphs advance 17), the spare width halved as an unsigned 16-bit number.
#pragma once
#include <cstring>

inline int caption_x(int x, int mx, const char* name) {
    unsigned short spare = static_cast<unsigned short>(mx - x - 8 * static_cast<int>(strlen(name)));
    return x + (spare >> 1);
}

// Signed and truncated toward zero: a button lower than 16 pixels puts its caption above y.
inline int caption_y(int y, int my) {
    return y + (my - y - 16) / 2;
}
