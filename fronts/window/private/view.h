// Where the 4:3 picture sits in the window: the largest integer scale of 640x480 that fits,
// centred with black borders, or the largest 4:3 rectangle when the window is smaller.
#pragma once
#include <utility>

namespace zelvane::display {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

Rect picture_rect(int window_w, int window_h);

// The screen pixel (0-639, 0-479) under a point of the window.
std::pair<int, int> screen_point(const Rect& picture, int window_x, int window_y);

// The window's first size: the largest integer scale that fits the desktop with room to spare.
int default_scale(int desktop_w, int desktop_h);

} // namespace zelvane::display
