// "top.dat": the exercise's TOP view, where the learner drags a box and its thickness. The
// light-grey ground keeps every figure the exercise draws plain: the crosshair (colour 7 in
// XOR) turns black, the rubber band (15 in XOR) dark grey, the final figure is dark grey, and a
// figure painted over in colour 7 vanishes.
#include "pictures.h"

namespace zelvane::pictures {

Picture make_top_view(const Kit& kit) {
    enum : std::uint8_t { black = 0, blue = 1, grey = 7, white = 15 };
    constexpr int w = 256, h = 220;
    Canvas c(w, h, grey);
    // grid lines every 16 pixels in white, the axes through the centre in blue
    for (int x = 8; x < w; x += 16)
        line(c, {x, 0}, {x, h - 1}, white, 0xAAAA);
    for (int y = 14; y < h; y += 16)
        line(c, {0, y}, {w - 1, y}, white, 0xAAAA);
    line(c, {w / 2 + 8, 0}, {w / 2 + 8, h - 1}, blue);
    line(c, {0, h / 2 + 4}, {w - 1, h / 2 + 4}, blue);
    draw_text8(c, kit.latin, w / 2 + 8 + 4, 3, "Y", blue);
    draw_text8(c, kit.latin, w - 10, h / 2 + 4 - 10, "X", blue);
    // the view's name, as the modeller shows it
    fill_rect(c, {2, 2}, {30, 12}, white);
    rectangle(c, {2, 2}, {30, 12}, black);
    draw_text8(c, kit.latin, 5, 4, "TOP", black);
    return {"top.dat", Format::pcx, c, vga_palette()};
}

} // namespace zelvane::pictures
