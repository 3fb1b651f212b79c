// Per-object dithering of shaded pictures.
#include "shaded.h"

#include <vector>

namespace zelvane::pictures {

Canvas dither_parts(const Rendering& shot, std::span<const Rgb> palette,
                    std::initializer_list<std::span<const std::uint8_t>> layers) {
    std::vector<Canvas> dithered;
    for (auto choices : layers)
        dithered.push_back(dither(shot.image, palette, choices));
    Canvas out(shot.image.width(), shot.image.height());
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            int id = shot.object_at[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width()) +
                                    static_cast<std::size_t>(x)];
            std::size_t layer =
                id >= 0 && static_cast<std::size_t>(id) + 1 < dithered.size() ? static_cast<std::size_t>(id) + 1 : 0;
            out.set(x, y, dithered[layer].at(x, y));
        }
    return out;
}

void overlay_objects(Canvas& canvas, const Canvas& picture, const Rendering& shot, int x, int y) {
    for (int py = 0; py < picture.height(); ++py)
        for (int px = 0; px < picture.width(); ++px)
            if (shot.object_at[static_cast<std::size_t>(py) * static_cast<std::size_t>(picture.width()) +
                               static_cast<std::size_t>(px)] >= 0)
                canvas.set(x + px, y + py, picture.at(px, py));
}

} // namespace zelvane::pictures
