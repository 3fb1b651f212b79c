// Cameras and the projection from world coordinates to the pixels of a viewport.
#include "zelvane/render/scene.h"

#include <cmath>
#include <numbers>

namespace zelvane::render {

namespace {
// Sets up cameras and maps world points to pixels in two steps: onto the camera's right, up and
// forward axes, then scaled into the viewport. The constructor works out the axes and the scale
// once for later calls. Flat views use one scale at every depth, while perspective divides it by
// the depth.
constexpr double far_away = 1000; // flat views look from far enough that nothing lies behind the eye
}

Camera Camera::top(Vec3 centre, double height) {
    return {centre + Vec3{0, 0, far_away}, centre, {0, 1, 0}, 45, true, height, 0.05};
}
Camera Camera::front(Vec3 centre, double height) {
    return {centre - Vec3{0, far_away, 0}, centre, {0, 0, 1}, 45, true, height, 0.05};
}
Camera Camera::left(Vec3 centre, double height) {
    return {centre - Vec3{far_away, 0, 0}, centre, {0, 0, 1}, 45, true, height, 0.05};
}

Projector::Projector(const Camera& camera, Rect viewport) : camera_(camera), viewport_(viewport) {
    // camera.up must not be parallel to the view direction, or right_ has no direction.
    forward_ = normalized(camera.target - camera.eye);
    right_ = normalized(cross(forward_, camera.up));
    up_ = cross(right_, forward_);
    // Pixels per world unit, at depth 1 for perspective: 480 rows give 80 for a flat height of 6
    // and 240 for a 90-degree view.
    if (camera.orthographic)
        focal_px_ = viewport.h / camera.ortho_height;
    else
        focal_px_ = (viewport.h / 2.0) / std::tan(camera.fov_deg * std::numbers::pi / 360);
}

Vec3 Projector::to_eye(Vec3 world) const {
    Vec3 d = world - camera_.eye;
    return {dot(d, right_), dot(d, up_), dot(d, forward_)};
}

ScreenPoint Projector::eye_to_screen(Vec3 e) const {
    // Perspective needs e.z above zero, so points are tested against or cut at the near plane
    // first.
    double scale = camera_.orthographic ? focal_px_ : focal_px_ / e.z;
    return {viewport_.x + viewport_.w / 2.0 + e.x * scale / camera_.pixel_aspect,
            viewport_.y + viewport_.h / 2.0 - e.y * scale, e.z};
}

std::optional<ScreenPoint> Projector::project(Vec3 world) const {
    Vec3 e = to_eye(world);
    if (!camera_.orthographic && e.z < camera_.near_plane) return std::nullopt;
    return eye_to_screen(e);
}

} // namespace zelvane::render
