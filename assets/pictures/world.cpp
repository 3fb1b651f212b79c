// The lesson's scene for shaded pictures.
#include "world.h"

namespace zelvane::pictures {

Scene lesson_scene(Colour top, Colour bottom) {
    const World& w = world();
    Scene s;
    Material box{{0.78, 0.80, 0.86}, 0.22, 0.85, 0.15, 12, {1, 1, 1}, false};
    Material gold{{1.0, 0.74, 0.22}, 0.18, 0.75, 0.9, 28, {1.0, 0.92, 0.6}, true};
    s.objects.push_back({make_box(w.box_a, w.box_b), box});
    s.objects.push_back({make_sphere(w.sphere_centre, w.sphere_radius, 48, 24), gold});
    s.lights.push_back({w.spot, {0.95, 0.95, 0.95}});
    s.lights.push_back({w.omni, {0.35, 0.33, 0.3}});
    s.ambient_light = {1, 1, 1};
    s.background_top = top;
    s.background_bottom = bottom;
    return s;
}

Camera lesson_camera() {
    const World& w = world();
    Camera c;
    c.eye = w.camera;
    c.target = w.camera_target;
    c.fov_deg = w.camera_fov_deg;
    return c;
}

} // namespace zelvane::pictures
