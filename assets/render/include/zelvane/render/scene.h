// A small 3D renderer: cameras (perspective, or orthographic for a modeller's flat views), a
// scene of meshes with materials and lights, z-buffered flat or smooth shading into a true-colour
// image, and wireframes projected onto an indexed canvas.
#pragma once

#include "zelvane/render/geometry.h"
#include "zelvane/render/image.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zelvane::render {

// Where the eye is and what it sees. Perspective cameras use fov_deg (the vertical angle of
// view); orthographic ones show ortho_height world units from the top to the bottom of the view.
struct Camera {
    Vec3 eye{0, -10, 0};
    Vec3 target{0, 0, 0};
    Vec3 up{0, 0, 1};
    double fov_deg = 45;
    bool orthographic = false;
    double ortho_height = 10;
    double near_plane = 0.05;
    // A pixel's width over its height on the screen the picture is shown on: 1 for square pixels,
    // 5/6 for 320x200 on a 4:3 monitor, where the picture is drawn that much wider to look right.
    double pixel_aspect = 1;

    // The flat views of a modeller, centred on `centre`, world z up: TOP looks down, FRONT looks
    // along +y, LEFT looks along +x.
    static Camera top(Vec3 centre, double height);
    static Camera front(Vec3 centre, double height);
    static Camera left(Vec3 centre, double height);
};

// A point as the camera sees it: pixel position in the viewport's canvas and distance in front
// of the eye (along the view direction).
struct ScreenPoint {
    double x = 0, y = 0, depth = 0;
};

// Maps world points to the pixels of a viewport rectangle of a canvas (pixel centres at +0.5).
class Projector {
  public:
    Projector(const Camera& camera, Rect viewport);

    // The point in eye coordinates: x right, y up, z the distance in front of the eye.
    Vec3 to_eye(Vec3 world) const;
    // The eye-space point on screen; only meaningful when it lies beyond the near plane.
    ScreenPoint eye_to_screen(Vec3 eye) const;
    // nullopt for a point behind the near plane.
    std::optional<ScreenPoint> project(Vec3 world) const;

    const Camera& camera() const { return camera_; }
    Rect viewport() const { return viewport_; }

  private:
    Camera camera_;
    Rect viewport_;
    Vec3 right_, up_, forward_;
    double focal_px_;
};

struct Material {
    Colour colour{0.8, 0.8, 0.8};
    double ambient = 0.15;
    double diffuse = 0.85;
    double specular = 0.0;
    double shininess = 20;
    Colour specular_colour{1, 1, 1};
    bool smooth = true; // interpolated vertex normals; false shades each triangle by its own normal
};

// A point light (or, with directional, light arriving along `direction` from infinitely far).
struct Light {
    Vec3 position{0, 0, 10};
    Colour colour{1, 1, 1};
    bool directional = false;
    Vec3 direction{0, 0, -1};
};

struct Object {
    Mesh mesh;
    Material material;
};

struct Scene {
    std::vector<Object> objects;
    std::vector<Light> lights;
    Colour ambient_light{1, 1, 1};
    Colour background_top{0, 0, 0};    // the background is a vertical gradient
    Colour background_bottom{0, 0, 0}; // from top to bottom of the image
};

struct RenderOptions {
    int supersample = 1; // n x n samples per pixel, averaged
};

// The rendered image with, per pixel, the index of the object seen there (-1 for background)
// and its distance from the eye (infinity for background).
struct Rendering {
    RgbImage image;
    std::vector<int> object_at;
    std::vector<float> depth;
};

Rendering render_scene(const Scene& scene, const Camera& camera, int width, int height, RenderOptions options = {});
// The same; code inside namespace zelvane that says `using namespace zelvane::render` must call
// render_scene, since there `render` also names this namespace.
inline Rendering render(const Scene& scene, const Camera& camera, int width, int height, RenderOptions options = {}) {
    return render_scene(scene, camera, width, height, options);
}

// The mesh's edges projected through the projector and drawn as lines, clipped at the near plane
// and at the canvas's clip rectangle.
void draw_wireframe(Canvas& canvas, const Projector& projector, const Mesh& mesh, std::uint8_t colour);

// One world-space segment, drawn the same way.
void draw_segment(Canvas& canvas, const Projector& projector, Vec3 a, Vec3 b, std::uint8_t colour,
                  std::uint16_t pattern = 0xFFFF);

} // namespace zelvane::render
