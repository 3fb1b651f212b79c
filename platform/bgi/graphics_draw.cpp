// The graphics library's figures: pixels, Bresenham lines with both end points, rectangles and
// filled bars with both corners included.  Everything clips to the screen; the XOR write mode
// applies to lines and rectangles only.
#include "graphics.h"
#include "graphics_state.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

using namespace zelvane;
using namespace zelvane::bgi;

namespace {

// Eight rows of eight pixels per fill pattern, most significant bit leftmost, anchored to the
// screen so that neighbouring bars join seamlessly.  A clear bit takes colour 0, the background.
constexpr std::array<std::array<std::uint8_t, 8>, USER_FILL> kFillPatterns{{
    {0, 0, 0, 0, 0, 0, 0, 0},                         // EMPTY_FILL
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, // SOLID_FILL
    {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0},             // LINE_FILL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // LTSLASH_FILL
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81}, // SLASH_FILL
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81}, // BKSLASH_FILL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // LTBKSLASH_FILL
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}, // HATCH_FILL
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // XHATCH_FILL
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, // INTERLEAVE_FILL
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00}, // WIDE_DOT_FILL
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}, // CLOSE_DOT_FILL
}};

// How a figure sets its pixels: the current colour copied or XORed onto the screen.
struct Pen {
    Video& video;
    std::uint8_t colour;
    bool xor_mode;

    void put(int x, int y) const {
        if (!on_screen(x, y)) return;
        std::uint8_t& p = pixel_at(video, x, y);
        p = xor_mode ? static_cast<std::uint8_t>(p ^ colour) : colour;
    }
};

Pen current_pen(Video& video) {
    const State& s = state();
    return Pen{video, colour_index(s.color), s.write_mode == XOR_PUT};
}

// Bresenham from the end with the smaller major coordinate, so that a line and its reverse
// cover the same pixels (an XOR figure drawn either way round removes itself).  Pixel i of the
// major axis lies round(i * minor / major) off the start, halves rounded away from the start.
// Only the steps whose major coordinate is on the screen are walked, so a line with far-away
// end points costs no more than one across the screen.
void draw_line(const Pen& pen, int x1, int y1, int x2, int y2) {
    long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
    bool x_major = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    if (x_major ? dx < 0 : dy < 0) {
        std::swap(x1, x2);
        std::swap(y1, y2);
        dx = -dx;
        dy = -dy;
    }
    const long long major_start = x_major ? x1 : y1, minor_start = x_major ? y1 : x1;
    const long long major_len = x_major ? dx : dy, minor_delta = x_major ? dy : dx;
    const long long minor_len = minor_delta < 0 ? -minor_delta : minor_delta;
    const int minor_step = minor_delta < 0 ? -1 : 1;
    const long long major_limit = x_major ? kScreenWidth : kScreenHeight;
    const long long minor_limit = x_major ? kScreenHeight : kScreenWidth;

    long long first = std::max(0LL, -major_start);
    long long last = std::min(major_len, major_limit - 1 - major_start);
    if (first > last) return;
    if (major_len == 0) return pen.put(x1, y1);

    const long long den = 2 * major_len;
    long long num = 2 * first * minor_len + major_len;
    long long offset = num / den, rest = num % den;
    bool entered = false;
    for (long long i = first; i <= last; ++i) {
        long long minor = minor_start + minor_step * offset;
        if (minor >= 0 && minor < minor_limit) {
            entered = true;
            int a = static_cast<int>(major_start + i), b = static_cast<int>(minor);
            if (x_major)
                pen.put(a, b);
            else
                pen.put(b, a);
        } else if (entered) {
            break; // the minor coordinate only moves one way: the line has left the screen
        }
        rest += 2 * minor_len;
        if (rest >= den) {
            rest -= den;
            ++offset;
        }
    }
}

void horizontal(const Pen& pen, int y, int left, int right) {
    if (y < 0 || y >= kScreenHeight) return;
    for (int x = std::max(left, 0), end = std::min(right, kScreenWidth - 1); x <= end; ++x)
        pen.put(x, y);
}

void vertical(const Pen& pen, int x, int top, int bottom) {
    if (x < 0 || x >= kScreenWidth) return;
    for (int y = std::max(top, 0), end = std::min(bottom, kScreenHeight - 1); y <= end; ++y)
        pen.put(x, y);
}

} // namespace

void putpixel(int x, int y, int color) {
    if (!on_screen(x, y)) return;
    Machine* m = screen();
    if (!m) return;
    pixel_at(m->hardware.video, x, y) = colour_index(color);
    video_changed(*m);
}

unsigned getpixel(int x, int y) {
    Machine* m = screen();
    if (!m || !on_screen(x, y)) return 0;
    return pixel_at(m->hardware.video, x, y);
}

void line(int x1, int y1, int x2, int y2) {
    Machine* m = screen();
    if (!m) return;
    draw_line(current_pen(m->hardware.video), x1, y1, x2, y2);
    video_changed(*m);
}

// Every pixel of the outline is set once, so that an XOR rectangle keeps its corners and a
// rectangle one pixel high or wide is a plain line.
void rectangle(int left, int top, int right, int bottom) {
    Machine* m = screen();
    if (!m) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    Pen pen = current_pen(m->hardware.video);
    horizontal(pen, top, left, right);
    if (bottom != top) horizontal(pen, bottom, left, right);
    if (bottom - top >= 2) {
        vertical(pen, left, top + 1, bottom - 1);
        if (right != left) vertical(pen, right, top + 1, bottom - 1);
    }
    video_changed(*m);
}

void bar(int left, int top, int right, int bottom) {
    Machine* m = screen();
    if (!m) return;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, kScreenWidth - 1);
    bottom = std::min(bottom, kScreenHeight - 1);
    const State& s = state();
    const auto& pattern = kFillPatterns[s.fill_pattern];
    const std::uint8_t ink = colour_index(s.fill_color);
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t row = pattern[y & 7];
        std::uint8_t* p = &pixel_at(m->hardware.video, 0, y);
        for (int x = left; x <= right; ++x)
            p[x] = (row & (0x80 >> (x & 7))) ? ink : 0;
    }
    video_changed(*m);
}
