// The pictures' renderer in one include. A typical picture:
//   Scene scene;                       // meshes (make_box, make_sphere, ...) with materials, lights
//   Rendering shot = render_scene(scene, camera, 320, 200, {.supersample = 2});  // true colour + z-buffer
//   Canvas c = dither(shot.image, vga_palette());   // or map_nearest(shot.image, median_cut(...))
//   draw_hz(c, font, 10, 10, "\xC8\xFD\xCE\xAC", 15); line(c, {0, 0}, {9, 9}, 4);  // 2D on top
//   write_file("x.dat", encode_bmp4(c, vga_palette()));
// Wireframe views: Projector(Camera::top(centre, height), viewport) with draw_wireframe().
#pragma once

#include "zelvane/render/dither.h"
#include "zelvane/render/draw.h"
#include "zelvane/render/encode.h"
#include "zelvane/render/geometry.h"
#include "zelvane/render/image.h"
#include "zelvane/render/scene.h"
#include "zelvane/render/text.h"
