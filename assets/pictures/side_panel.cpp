// "tu2.dat": the exercise's side picture, the modeller's command column with BOX chosen.
#include "editor.h"

namespace zelvane::pictures {

Picture make_side_panel(const Kit& kit) {
    enum : std::uint8_t { black = 0, blue = 1, grey = 7, dark = 8, yellow = 14, white = 15 };
    constexpr int w = 128, h = 230;
    Canvas c(w, h, grey);
    fill_rect(c, {0, 0}, {w - 1, 15}, blue);
    draw_text8(c, kit.latin, (w - text8_width("3D EDITOR")) / 2, 4, "3D EDITOR", white);
    draw_command_column(c, kit, {0, 16, w, h - 16 - 16}, 13, {"CREATE", "BOX"}, false, nullptr);
    fill_rect(c, {0, h - 16}, {w - 1, h - 1}, blue);
    draw_text8(c, kit.latin, 4, h - 12, "Click in TOP", yellow);
    bevel(c, {0, 0, w, h}, white, dark, grey, black);
    return {"tu2.dat", Format::pcx, c, vga_palette()};
}

} // namespace zelvane::pictures
