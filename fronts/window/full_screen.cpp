// Full screen that holds with or without a window manager.
#include "full_screen.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace zelvane::display {
namespace {
// How long the desktop gets to grant full screen before the window covers the display itself.
constexpr Uint32 kGrantMs = 400;
// Twenty looks fit into the 400 ms grace.
constexpr int kCheckEveryMs = 20;
} // namespace

// Asks the X server itself, because SDL's own idea of the size can differ from what the window
// really has. Empty on any other video system or when a query fails.
std::optional<SDL_Point> real_window_size(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version before it fills the structure, so it has to be set first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return std::nullopt;
    return SDL_Point{attributes.width, attributes.height};
}

void FullScreen::toggle() {
    switch (state_) {
    case State::Windowed:
        // Kept for leaving the Covering state, where the window was resized by hand and SDL has no
        // full screen to undo.
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        state_ = State::Asked;
        asked_at_ = SDL_GetTicks();
        break;
    case State::Asked:
    case State::Granted:
        SDL_SetWindowFullscreen(window_, 0);
        state_ = State::Windowed;
        break;
    case State::Covering:
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        state_ = State::Windowed;
        break;
    }
}

// True only when cover() ran, which tells the caller to redraw, even if cover() ended back in
// Windowed.
bool FullScreen::settle() {
    if (state_ != State::Asked) return false;
    const auto real = real_window_size(window_);
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // Without a real size there is nothing to compare, so the request counts as granted.
    if (!real || (real->x == w && real->y == h)) {
        state_ = State::Granted;
        return false;
    }
    // The macro compares by signed difference, so the tick counter may wrap during the wait.
    if (!SDL_TICKS_PASSED(SDL_GetTicks(), asked_at_ + kGrantMs)) return false;
    cover();
    return true;
}

// Full screen was refused: SDL is told so, and the window covers the display itself.
void FullScreen::cover() {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_Rect bounds{0, 0, 0, 0};
    // With full screen already dropped above, a display of unknown size simply leaves an ordinary
    // window.
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &bounds) != 0 || bounds.w <= 0) {
        state_ = State::Windowed;
        return;
    }
    SDL_SetWindowBordered(window_, SDL_FALSE);
    // The bounds carry the display's own offset, so a second display starting at x 1920 is covered
    // there.
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    state_ = State::Covering;
}

// Empty once the request is settled, so the event loop wakes for this only while an answer is
// awaited.
std::optional<int> FullScreen::next_check_ms() const {
    if (state_ != State::Asked) return std::nullopt;
    return kCheckEveryMs;
}

} // namespace zelvane::display
