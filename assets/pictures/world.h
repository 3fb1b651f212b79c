// The lesson's scene as the demonstration builds it: where the box, the sphere, the two lights
// and the camera stand, in world units with z up.
#pragma once

#include "zelvane/render.h"

namespace zelvane::pictures {

using namespace zelvane::render;

struct World {
    Vec3 box_a{-75, -30, 0}, box_b{-25, 20, 45};
    Vec3 sphere_centre{35, 0, 30};
    double sphere_radius = 30;
    Vec3 omni{92, -45, 80};
    Vec3 spot{-65, -105, 118};
    Vec3 camera{78, -128, 62};
    Vec3 camera_target{-8, 0, 26};
    double camera_fov_deg = 48;
};

inline const World& world() {
    static const World w;
    return w;
}

// The shaded scene: a light-grey box and a gold sphere, lit from the front left.
Scene lesson_scene(Colour background_top, Colour background_bottom);

// The camera placed in the demonstration, as the rendering sees through it.
Camera lesson_camera();

} // namespace zelvane::pictures
