// "exit.tdn": the exit button's icon, a door standing open with an arrow leading out, on the
// button's light-grey face.
#include "pictures.h"

namespace zelvane::pictures {

Picture make_exit_icon(const Kit&) {
    enum : std::uint8_t { black = 0, red = 4, brown = 6, grey = 7, dark = 8, yellow = 14, white = 15 };
    Canvas c(36, 37, grey);
    // the doorway: a frame with the light of outside in it
    fill_rect(c, {4, 3}, {20, 33}, white);
    rectangle(c, {3, 2}, {21, 34}, black);
    rectangle(c, {2, 1}, {22, 34}, dark);
    // the door, swung open towards the viewer on its left hinge
    const Point leaf[] = {{4, 3}, {13, 6}, {13, 35}, {4, 33}};
    fill_polygon(c, leaf, brown);
    polyline(c, leaf, black, true);
    c.set(11, 20, yellow);
    c.set(11, 21, yellow);
    // the arrow out through the doorway
    const Point arrow[] = {{14, 15}, {25, 15}, {25, 10}, {34, 18}, {25, 26}, {25, 21}, {14, 21}};
    fill_polygon(c, arrow, red);
    polyline(c, arrow, black, true);
    // the floor line; the outermost rows and columns stay the button's face
    line(c, {1, 35}, {34, 35}, dark);
    return {"exit.tdn", Format::bmp, c, vga_palette()};
}

} // namespace zelvane::pictures
