// The editor as the first lesson shows it, one part at a time: the same modeller as the
// demonstration's screenshots, with a box and a sphere in the scene, each picture giving the
// part the lesson explains its moment (the view in use framed white, a command list opened,
// the prompt asking for a click, a base being dragged, the name dialog, the rendering).
#include "editor.h"

namespace zelvane::pictures {

namespace {

constexpr unsigned scene = has_box | has_sphere;

using enum ViewName;
using enum Action;

const std::vector<Shot>& shots() {
    static const std::vector<Shot> table{
        {"o1.dat", {}, false, scene, top, none, "Choose a command"},
        {"o2.dat", {}, false, scene, front, none, "Choose a command"},
        {"o3.dat", {}, false, scene, left, none, "Choose a command"},
        {"o4.dat", {}, false, scene, user, none, "Choose a command"},
        // CREATE opened: its objects listed below the line, none chosen yet
        {"o5.dat", {"CREATE", ""}, false, scene, user, none, "Choose an object"},
        {"o6.dat", {"CREATE", "BOX"}, false, scene, top, point_top, "Click in TOP view"},
        {"o7.dat", {"CREATE", "BOX"}, false, scene, top, drag_base, "Drag the base"},
        {"o8.dat", {"CREATE", "BOX"}, false, scene, top, name_box, "Name the object"},
        {"o9.dat",
         {"RENDERER", "RENDER", "VIEW"},
         false,
         scene | has_omni | has_camera,
         user,
         render,
         "Rendering done"},
    };
    return table;
}

} // namespace

std::vector<Picture> make_editor_tour(const Kit& kit) {
    std::vector<Picture> out;
    for (const Shot& s : shots())
        out.push_back({s.file, Format::bmp, draw_editor(s, kit), vga_palette()});
    return out;
}

} // namespace zelvane::pictures
