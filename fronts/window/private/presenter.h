// The window's side of the picture: a texture at the screen's own size that takes only the rows
// that changed, and one nearest-neighbour scaling step by SDL into the 4:3 rectangle of the
// window.  SDL's software renderer is the default (it starts in a few milliseconds and costs the
// least without a graphics card); SDL_RENDER_DRIVER chooses another, as everywhere in SDL.
#pragma once
#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "frame.h"
#include "view.h"

namespace zelvane::display {

class Presenter {
  public:
    Presenter() = default;
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Creates the renderer of the window; false (with SDL's message in `error`) when none works.
    bool open(SDL_Window* window, std::string* error);
    // Shows the frame: the changed rows only, or everything when the window's size changed, it
    // was exposed or the renderer keeps no picture between frames.
    void show(const Frame& frame, const RowSet& changed);
    // The next show draws the whole window (it was exposed, resized or its mode changed).
    void redraw_all() { whole_ = true; }
    // Where the picture lies in the window, in the window's coordinates, as last drawn.
    Rect picture_in_window() const;
    // The renderer's name as SDL reports it.
    const char* renderer_name() const { return name_; }

  private:
    void draw_band(const Frame& frame, RowBand band);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    const char* name_ = "";
    ScreenSize texture_size_;
    bool keeps_picture_ = false; // the software renderer draws into the window's own surface
    bool whole_ = true;
    int out_w_ = 0, out_h_ = 0;  // the renderer's output at the last show
    Rect view_;                  // the picture's rectangle in output pixels
    std::vector<RowBand> bands_; // the rows of this frame, in storage kept from frame to frame
};

} // namespace zelvane::display
