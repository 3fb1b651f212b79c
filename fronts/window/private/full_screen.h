// Alt+Enter: full screen as the desktop grants it.  Without a window manager, or with one that
// refuses, SDL believes the window covers the display while it keeps its size; then the window
// covers the display by itself, as a borderless window of the display's size, and the picture
// follows the size the window really has.
#pragma once
#include <SDL2/SDL.h>

#include <optional>

namespace zelvane::display {

class FullScreen {
  public:
    explicit FullScreen(SDL_Window* window) : window_(window) {}

    void toggle();
    // Called every turn: a moment after a request, compares the size SDL believes with the
    // window's real size and takes the other way when full screen was refused.  True when the
    // window changed, so that the picture must be drawn again.
    bool settle();
    // While a request is being checked the loop should look again within this many milliseconds.
    std::optional<int> next_check_ms() const;

  private:
    enum class State { Windowed, Asked, Granted, Covering };
    void cover();

    SDL_Window* window_;
    State state_ = State::Windowed;
    Uint32 asked_at_ = 0;
    SDL_Rect windowed_{}; // where the window was before it covered the display
};

// The size of the window as the X server has it, or nothing where that cannot be asked.
std::optional<SDL_Point> real_window_size(SDL_Window* window);

} // namespace zelvane::display
