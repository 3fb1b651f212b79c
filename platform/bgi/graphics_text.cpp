// The graphics library's text: the built-in 8x8 font, horizontal, each font pixel magnified to
// n x n, placed by the horizontal and vertical justification; only the glyphs' set pixels are
// drawn, in the current colour, whatever the write mode.
#include "font8x8.h"
#include "graphics.h"
#include "graphics_state.h"

#include <cstring>

using namespace zelvane;
using namespace zelvane::bgi;

namespace {

constexpr int kMaxCharSize = 10;

int text_length(const char* text) {
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

// How far the text's first pixel lies before the reference point: the point is the first
// column (row) for left (top) text, the last for right (bottom) text and the middle for centred.
int lead(int justification, int extent, int start, int end) {
    if (justification == start) return 0;
    if (justification == end) return extent - 1;
    return extent / 2;
}

} // namespace

void settextstyle(int font, int direction, int charsize) {
    if (font != DEFAULT_FONT) return fail(grFontNotFound); // no stroked font files
    if (direction != HORIZ_DIR) return fail(grError);      // vertical text is not built
    state().text_size = charsize < 1 ? 1 : charsize > kMaxCharSize ? kMaxCharSize : charsize;
}

void settextjustify(int horiz, int vert) {
    if (horiz < LEFT_TEXT || horiz > RIGHT_TEXT || vert < BOTTOM_TEXT || vert > TOP_TEXT) return fail(grError);
    state().text_horiz = horiz;
    state().text_vert = vert;
}

void outtextxy(int x, int y, const char* textstring) {
    Machine* m = screen();
    const int length = text_length(textstring);
    if (!m || length == 0) return;
    const State& s = state();
    const int size = s.text_size;
    const long long left = x - static_cast<long long>(lead(s.text_horiz, 8 * size * length, LEFT_TEXT, RIGHT_TEXT));
    const long long top = y - static_cast<long long>(lead(s.text_vert, 8 * size, TOP_TEXT, BOTTOM_TEXT));
    const std::uint8_t ink = colour_index(s.color);
    Video& video = m->hardware.video;
    for (int k = 0; k < length; ++k) {
        const Glyph8x8& glyph = kFont8x8[static_cast<unsigned char>(textstring[k])];
        const long long cell = left + 8LL * size * k;
        if (cell >= kScreenWidth) break;
        if (cell + 8LL * size <= 0) continue;
        for (int row = 0; row < 8; ++row) {
            for (int bit = 0; bit < 8; ++bit) {
                if (!(glyph[row] & (0x80 >> bit))) continue;
                for (int dy = 0; dy < size; ++dy)
                    for (int dx = 0; dx < size; ++dx) {
                        long long px = cell + bit * size + dx, py = top + row * size + dy;
                        if (px >= 0 && px < kScreenWidth && py >= 0 && py < kScreenHeight)
                            pixel_at(video, static_cast<int>(px), static_cast<int>(py)) = ink;
                    }
            }
        }
    }
    video_changed(*m);
}

int textwidth(const char* textstring) {
    return 8 * state().text_size * text_length(textstring);
}

int textheight(const char* /*textstring: every glyph is as high as the font*/) {
    return 8 * state().text_size;
}
