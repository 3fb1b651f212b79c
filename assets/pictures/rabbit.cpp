// "rabit.dat": the demonstration's decoration, a rabbit built of shaded spheres sitting on the
// window's light-grey face.
#include "shaded.h"

namespace zelvane::pictures {

namespace {

Mesh ellipsoid(Vec3 centre, Vec3 radii) {
    return scaled(make_sphere(centre, 1, 32, 16), radii, centre);
}

} // namespace

Picture make_rabbit(const Kit&) {
    enum : std::uint8_t { black = 0, red = 4, grey = 7, dark = 8, pink = 12, magenta = 13, white = 15 };
    constexpr int w = 288, h = 240;
    Material fur{{0.93, 0.92, 0.9}, 0.25, 0.8, 0.15, 10, {1, 1, 1}, true};
    Material inner{{1.0, 0.62, 0.72}, 0.3, 0.7, 0.1, 10, {1, 1, 1}, true};
    Material eye{{0.75, 0.05, 0.05}, 0.2, 0.7, 0.8, 40, {1, 1, 1}, true};

    // facing left, seen a little from the front: x to the right, y away from the viewer, z up
    Scene s;
    Vec3 head{-34, -6, 78};
    s.objects = {
        {ellipsoid({8, 0, 36}, {46, 34, 38}), fur},                                             // body
        {make_sphere(head, 25, 32, 16), fur},                                                   // head
        {ellipsoid({-48, -14, 52}, {14, 10, 22}), fur},                                         // front paws
        {ellipsoid({24, -24, 10}, {26, 12, 10}), fur},                                          // hind foot
        {make_sphere({54, 4, 40}, 12, 24, 12), fur},                                            // tail
        {rotated(ellipsoid({-30, 4, 124}, {8, 5, 28}), {1, 0, 0}, -8, {-30, 4, 98}), fur},      // far ear
        {rotated(ellipsoid({-42, -10, 124}, {8, 5, 28}), {0, 1, 0}, -14, {-42, -10, 98}), fur}, // near ear
        {rotated(ellipsoid({-43.5, -14.5, 124}, {4.5, 1.5, 21}), {0, 1, 0}, -14, {-42, -10, 98}), inner},
        {make_sphere(head + Vec3{-17, -14, 6}, 4, 16, 8), eye},     // eye
        {make_sphere(head + Vec3{-25, -6, -4}, 3.5, 16, 8), inner}, // nose
    };
    s.lights = {{{-160, -220, 260}, {1, 1, 1}}, {{200, -100, 50}, {0.25, 0.25, 0.3}}};
    s.background_top = s.background_bottom = {0.667, 0.667, 0.667};
    Camera cam;
    cam.eye = {-60, -330, 120};
    cam.target = {0, 0, 70};
    cam.fov_deg = 36;
    Rendering shot = render_scene(s, cam, w, h, {3});

    constexpr std::uint8_t ground[] = {grey};
    constexpr std::uint8_t coat[] = {black, dark, grey, white};
    constexpr std::uint8_t ear[] = {dark, pink, magenta, white};
    constexpr std::uint8_t iris[] = {black, red, pink, white};
    Canvas picture =
        dither_parts(shot, vga_palette(), {ground, coat, coat, coat, coat, coat, coat, coat, ear, iris, ear});

    // a soft shadow on the ground under the rabbit, then the rabbit over it
    Canvas c(w, h, grey);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double dx = (x - 146) / 104.0, dy = (y - 207) / 10.0;
            if (dx * dx + dy * dy <= 1 && (x + y) % 2 == 0) c.set(x, y, dark);
        }
    overlay_objects(c, picture, shot, 0, 0);
    return {"rabit.dat", Format::pcx, c, vga_palette()};
}

} // namespace zelvane::pictures
