// The lesson's scene as the demonstration builds it: where the box, the sphere, the two lights
// and the camera stand, in world units with z up.
#pragma once

#include "zelvane/render.h"

namespace zelvane::pictures {

using namespace zelvane::render;

struct World {
    Vec3 box_a{-56, -22, 0}, box_b{-14, 18, 38};
    Vec3 sphere_centre{28, 0, 26};
    double sphere_radius = 26;
    Vec3 omni{58, -38, 58};
    Vec3 spot{-48, -70, 92};
    Vec3 camera{34, -96, 72};
    Vec3 camera_target{-8, 0, 18};
    double camera_fov_deg = 40;   // as the camera is created
    double adjusted_fov_deg = 74; // after the learner widens it to take in both objects
};

inline const World& world() {
    static const World w;
    return w;
}

// The shaded scene: a light-grey box (object 0) and a gold sphere (object 1) on a checkered
// floor (objects 2 and 3, the light and the dark tiles), lit by the spot light from the front left and a
// little by the omni light.
Scene lesson_scene(Colour background_top, Colour background_bottom);

// The sky of the demonstration's rendering, from its top to the horizon.
inline constexpr Colour rendering_sky_top{0.0, 0.0, 0.25};
inline constexpr Colour rendering_sky_bottom{0.0, 0.0, 0.05};

// The camera placed in the demonstration, with its field of view as adjusted: what the camera
// view and the rendering show.
Camera lesson_camera();

} // namespace zelvane::pictures
