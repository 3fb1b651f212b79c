// The window's geometry: integer scaling with letterboxing, and the way back from a window point
// to a screen pixel for the mouse.
#include "view.h"

#include <algorithm>

namespace zelvane::display {
namespace {
constexpr int kWidth = 640, kHeight = 480;
}

Rect picture_rect(int window_w, int window_h) {
    Rect r;
    const int scale = std::min(window_w / kWidth, window_h / kHeight);
    if (scale >= 1) {
        r.w = kWidth * scale;
        r.h = kHeight * scale;
    } else if (window_w * 3 <= window_h * 4) { // narrower than 4:3
        r.w = std::max(window_w, 1);
        r.h = std::max(window_w * 3 / 4, 1);
    } else {
        r.h = std::max(window_h, 1);
        r.w = std::max(window_h * 4 / 3, 1);
    }
    r.x = (window_w - r.w) / 2;
    r.y = (window_h - r.h) / 2;
    return r;
}

std::pair<int, int> screen_point(const Rect& picture, int window_x, int window_y) {
    if (picture.w <= 0 || picture.h <= 0) return {0, 0};
    const long x = static_cast<long>(window_x - picture.x) * kWidth / picture.w;
    const long y = static_cast<long>(window_y - picture.y) * kHeight / picture.h;
    return {static_cast<int>(std::clamp(x, 0L, static_cast<long>(kWidth - 1))),
            static_cast<int>(std::clamp(y, 0L, static_cast<long>(kHeight - 1)))};
}

int default_scale(int desktop_w, int desktop_h) {
    // Leave about a tenth of the desktop for panels and the window's frame.
    const int scale = std::min(desktop_w * 9 / 10 / kWidth, desktop_h * 9 / 10 / kHeight);
    return std::max(scale, 1);
}

} // namespace zelvane::display
