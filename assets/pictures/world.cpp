// The lesson's scene for shaded pictures.
#include "world.h"

namespace zelvane::pictures {

namespace {

// Every other square tile of a checkered floor at z = 0, as one mesh.
Mesh checker_tiles(bool odd) {
    constexpr double tile = 30;
    Mesh out;
    for (int i = -24; i < 24; ++i)
        for (int j = -12; j < 36; ++j) {
            if (((i + j) & 1) != static_cast<int>(odd)) continue;
            Mesh t = make_floor(i * tile, j * tile, (i + 1) * tile, (j + 1) * tile, 0);
            int base = static_cast<int>(out.vertices.size());
            out.vertices.insert(out.vertices.end(), t.vertices.begin(), t.vertices.end());
            out.normals.insert(out.normals.end(), t.normals.begin(), t.normals.end());
            for (auto tri : t.triangles)
                out.triangles.push_back({tri[0] + base, tri[1] + base, tri[2] + base});
        }
    return out;
}

} // namespace

Scene lesson_scene(Colour top, Colour bottom) {
    const World& w = world();
    Scene s;
    Material box{{0.78, 0.80, 0.86}, 0.22, 0.85, 0.15, 12, {1, 1, 1}, false};
    Material gold{{1.0, 0.74, 0.22}, 0.18, 0.75, 0.9, 28, {1.0, 0.92, 0.6}, true};
    s.objects.push_back({make_box(w.box_a, w.box_b), box});
    s.objects.push_back({make_sphere(w.sphere_centre, w.sphere_radius, 48, 24), gold});
    s.objects.push_back({checker_tiles(false), {{0.4, 0.4, 0.46}, 0.3, 0.7, 0, 1, {1, 1, 1}, false}});
    s.objects.push_back({checker_tiles(true), {{0.06, 0.06, 0.1}, 0.3, 0.7, 0, 1, {1, 1, 1}, false}});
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
    c.fov_deg = w.adjusted_fov_deg;
    return c;
}

} // namespace zelvane::pictures
