// Wireframes: world-space segments through a projector onto an indexed canvas.
#include "zelvane/render/draw.h"
#include "zelvane/render/scene.h"

#include <cmath>

namespace zelvane::render {

namespace {
Point to_pixel(ScreenPoint p) {
    return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))};
}
} // namespace

void draw_segment(Canvas& canvas, const Projector& projector, Vec3 a, Vec3 b, std::uint8_t colour,
                  std::uint16_t pattern) {
    Vec3 ea = projector.to_eye(a), eb = projector.to_eye(b);
    if (!projector.camera().orthographic) {
        double near = projector.camera().near_plane;
        if (ea.z < near && eb.z < near) return;
        // cut the part behind the near plane off
        if (ea.z < near) ea = ea + (eb - ea) * ((near - ea.z) / (eb.z - ea.z));
        if (eb.z < near) eb = eb + (ea - eb) * ((near - eb.z) / (ea.z - eb.z));
    }
    Point pa = to_pixel(projector.eye_to_screen(ea)), pb = to_pixel(projector.eye_to_screen(eb));
    // keep Bresenham's walk short for segments that leave the canvas far behind
    constexpr int limit = 1 << 14;
    if (std::abs(pa.x) > limit || std::abs(pa.y) > limit || std::abs(pb.x) > limit || std::abs(pb.y) > limit) return;
    line(canvas, pa, pb, colour, pattern);
}

void draw_wireframe(Canvas& canvas, const Projector& projector, const Mesh& mesh, std::uint8_t colour) {
    for (auto [i, j] : mesh.edges)
        draw_segment(canvas, projector, mesh.vertices[i], mesh.vertices[j], colour);
}

} // namespace zelvane::render
