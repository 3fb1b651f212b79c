// The picture into the window: changed rows into the texture, and the texture scaled once by SDL.
#include "presenter.h"

#include <cstring>

namespace zelvane::display {

Presenter::~Presenter() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
}

bool Presenter::open(SDL_Window* window, std::string* error) {
    window_ = window;
    // Defaults only: SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the environment win.
    // Without the second, SDL would show the software renderer's surface through an OpenGL
    // texture of its own, which costs what the software renderer saves.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        if (error) *error = SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.name) name_ = info.name;
    // The software renderer draws straight into the window's surface, which keeps its pixels from
    // one frame to the next; the others may hand back any buffer and are drawn whole every time.
    keeps_picture_ = std::strcmp(name_, "software") == 0;
    return true;
}

void Presenter::show(const Frame& frame, const RowSet& changed) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w != out_w_ || h != out_h_) {
        out_w_ = w;
        out_h_ = h;
        view_ = picture_rect(w, h);
        whole_ = true;
    }
    const ScreenSize size = frame.size();
    bool fresh_texture = false;
    if (!texture_ || !(size == texture_size_)) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, size.width, size.height);
        texture_size_ = size;
        if (!texture_) return;
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        fresh_texture = true;
        whole_ = true;
    }
    const auto pixels = frame.pixels();
    if (fresh_texture) {
        bands_.assign(1, RowBand{0, size.height});
    } else {
        row_bands(changed, size.height, bands_);
    }
    for (const RowBand& band : bands_) {
        const SDL_Rect rows{0, band.first, size.width, band.count};
        SDL_UpdateTexture(texture_, &rows, pixels.data() + static_cast<std::size_t>(band.first) * size.width,
                          frame.pitch_bytes());
    }
    const bool whole = whole_ || !keeps_picture_;
    if (!whole && bands_.empty()) return;
    if (whole) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        draw_band(frame, {0, size.height});
    } else {
        for (const RowBand& band : bands_)
            draw_band(frame, band);
    }
    SDL_RenderPresent(renderer_);
    whole_ = false;
}

// Rows [first, first + count) of the picture go to the window rows their edges fall on, so that
// bands drawn one by one meet where the whole picture drawn at once would put them.
void Presenter::draw_band(const Frame& frame, RowBand band) {
    const int height = frame.size().height;
    const long top = view_.y + static_cast<long>(band.first) * view_.h / height;
    const long bottom = view_.y + static_cast<long>(band.first + band.count) * view_.h / height;
    if (bottom <= top) return;
    const SDL_Rect source{0, band.first, frame.size().width, band.count};
    const SDL_Rect target{view_.x, static_cast<int>(top), view_.w, static_cast<int>(bottom - top)};
    SDL_RenderCopy(renderer_, texture_, &source, &target);
}

Rect Presenter::picture_in_window() const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (out_w_ <= 0 || out_h_ <= 0) return picture_rect(ww, wh);
    return {static_cast<int>(static_cast<long>(view_.x) * ww / out_w_),
            static_cast<int>(static_cast<long>(view_.y) * wh / out_h_),
            static_cast<int>(static_cast<long>(view_.w) * ww / out_w_),
            static_cast<int>(static_cast<long>(view_.h) * wh / out_h_)};
}

} // namespace zelvane::display
