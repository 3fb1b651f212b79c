// "33dd.dat": the exercise's result, the solid the learner drew shaded in a USER view over the
// view's ground grid.
#include "shaded.h"

namespace zelvane::pictures {

Picture make_result(const Kit& kit) {
    enum : std::uint8_t { black = 0, blue = 1, grey = 7, dark = 8, light_blue = 9, light_cyan = 11, white = 15 };
    constexpr int w = 256, h = 220;
    Scene s;
    Material solid{{0.45, 0.62, 1.0}, 0.25, 0.8, 0.2, 16, {1, 1, 1}, false};
    s.objects.push_back({make_box({-60, -40, 0}, {60, 40, 34}), solid});
    s.lights = {{{-120, -200, 260}, {1, 1, 1}}};
    s.background_top = s.background_bottom = {0.667, 0.667, 0.667};
    Camera cam;
    cam.eye = {190, -260, 200};
    cam.target = {0, 0, 8};
    cam.fov_deg = 32;
    Rendering shot = render_scene(s, cam, w, h, {3});
    constexpr std::uint8_t ground[] = {grey};
    constexpr std::uint8_t blues[] = {black, blue, light_blue, light_cyan, white};
    Canvas picture = dither_parts(shot, vga_palette(), {ground, blues});

    Canvas c(w, h, grey);
    Projector p(cam, {0, 0, w, h});
    for (int i = -120; i <= 120; i += 24) {
        draw_segment(c, p, {double(i), -120, 0}, {double(i), 120, 0}, white);
        draw_segment(c, p, {-120, double(i), 0}, {120, double(i), 0}, white);
    }
    overlay_objects(c, picture, shot, 0, 0);
    draw_text8(c, kit.latin, 4, 4, "USER", black);
    rectangle(c, {0, 0}, {w - 1, h - 1}, dark);
    return {"33dd.dat", Format::pcx, c, vga_palette()};
}

} // namespace zelvane::pictures
