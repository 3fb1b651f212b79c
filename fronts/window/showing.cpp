/*
 * Maps the window through Xlib when a window manager announces itself, and leaves the job to SDL
 * otherwise. Only the Xlib path stamps asked_at_, and that stamp switches on the other two
 * methods: next_check_ms() counts down from it, and check() calls ask() again once the time is up,
 * which restarts the count.
 */
#include "showing.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zelvane::display {
namespace {

// The window manager gets this long to map the window before it is asked again.
constexpr Uint32 kAskAgainMs = 2000;

struct X11Window {
    Display* display = nullptr;
    Window window = 0;
};

X11Window x11_of(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // A null display tells ask() that the window is not on X11.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    return {info.info.x11.display, info.info.x11.window};
}

// A window manager that follows the desktop's conventions says so on the root window.
bool window_manager_runs(Display* display) {
    // True means the atom is looked up but not created; if it does not exist, no root window can
    // carry the property.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &items, &after, &data) == Success &&
                       type == XA_WINDOW && items == 1;
    if (data) XFree(data);
    return found;
}

bool shown(SDL_Window* window) {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
}

} // namespace

void Showing::ask() {
    const X11Window x = x11_of(window_);
    if (!x.display || !window_manager_runs(x.display)) {
        SDL_ShowWindow(window_);
        return;
    }
    XMapRaised(x.display, x.window);
    // Xlib buffers requests; the flush sends this one without waiting for an answer.
    XFlush(x.display);
    asked_at_ = SDL_GetTicks();
}

int Showing::next_check_ms() const {
    if (asked_at_ == 0 || shown(window_)) return -1;
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 is
    // 512 ms, leaving 1488.
    const Uint32 since = SDL_GetTicks() - asked_at_;
    return since >= kAskAgainMs ? 0 : static_cast<int>(kAskAgainMs - since);
}

void Showing::check() {
    if (asked_at_ == 0 || shown(window_)) return;
    if (SDL_GetTicks() - asked_at_ < kAskAgainMs) return;
    ask();
}

} // namespace zelvane::display
