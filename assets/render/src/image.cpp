// Indexed canvases and true-colour images, and the VGA's starting colours.
#include "zelvane/render/image.h"

#include <algorithm>
#include <stdexcept>

namespace zelvane::render {

// Keeps pictures as palette indices in a Canvas or as colours in an RgbImage, and converts the
// first into the second. Both constructors size their pixels through one check that throws, so a
// new picture has at least one pixel, which the search for the highest index relies on. The 16
// default colours are built once and handed out by reference.
const Palette16& vga_palette() {
    static const Palette16 colours{{{0x00, 0x00, 0x00},
                                    {0x00, 0x00, 0xAA},
                                    {0x00, 0xAA, 0x00},
                                    {0x00, 0xAA, 0xAA},
                                    {0xAA, 0x00, 0x00},
                                    {0xAA, 0x00, 0xAA},
                                    {0xAA, 0x55, 0x00},
                                    {0xAA, 0xAA, 0xAA},
                                    {0x55, 0x55, 0x55},
                                    {0x55, 0x55, 0xFF},
                                    {0x55, 0xFF, 0x55},
                                    {0x55, 0xFF, 0xFF},
                                    {0xFF, 0x55, 0x55},
                                    {0xFF, 0x55, 0xFF},
                                    {0xFF, 0xFF, 0x55},
                                    {0xFF, 0xFF, 0xFF}}};
    return colours;
}

namespace {
std::size_t checked_area(int width, int height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("a picture needs a positive width and height");
    // Widening before the multiplication keeps the product out of int, which large sizes would
    // overflow.
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}
} // namespace

Canvas::Canvas(int width, int height, std::uint8_t fill)
    : width_(width), height_(height), clip_{0, 0, width, height}, pixels_(checked_area(width, height), fill) {}

// Ignores the clip rectangle and paints the entire canvas.
void Canvas::fill(std::uint8_t colour) {
    std::fill(pixels_.begin(), pixels_.end(), colour);
}

void Canvas::set_clip(Rect r) {
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    int x1 = std::min(r.x + r.w, width_), y1 = std::min(r.y + r.h, height_);
    // A rectangle outside the canvas ends up with a size of 0, not a negative one. On a 320-wide
    // canvas, x -10 with width 50 becomes x 0 with width 40.
    clip_ = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

std::uint8_t Canvas::max_index() const {
    return *std::max_element(pixels_.begin(), pixels_.end());
}

RgbImage::RgbImage(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(checked_area(width, height), fill) {}

RgbImage to_rgb(const Canvas& canvas, std::span<const Rgb> palette) {
    RgbImage out(canvas.width(), canvas.height());
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            std::uint8_t i = canvas.at(x, y);
            // An index past the end of the palette gives a default Rgb, so a short palette is
            // allowed.
            out.at(x, y) = i < palette.size() ? palette[i] : Rgb{};
        }
    return out;
}

} // namespace zelvane::render
