// Showing the window without waiting on the window manager.  SDL shows a window by mapping it and
// then waiting, without a limit, for the X server's word that it is mapped; under a window
// manager that word comes only once the manager has handled the request, and a manager that is
// busy starting (or loses the request) leaves the window, and every program waiting for it, stuck.
// Here the window is made hidden, then asked to be mapped without the wait; SDL hears of the map
// in its event loop as of any other, and the request is made again while it has not come.
#pragma once
#include <SDL2/SDL.h>

namespace zelvane::display {

class Showing {
  public:
    explicit Showing(SDL_Window* window) : window_(window) {}
    // Asks for the window to be shown.  Without a window manager SDL's own way is used (the map
    // is the X server's alone, at once, and SDL gives the window the keyboard focus then).
    void ask();
    // Milliseconds until the request should be made again, none once the window shows.
    int next_check_ms() const;
    // Asks again when the window still does not show after a while.
    void check();

  private:
    SDL_Window* window_;
    Uint32 asked_at_ = 0;
};

} // namespace zelvane::display
