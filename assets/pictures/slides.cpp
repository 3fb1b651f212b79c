// The demonstration's screenshots, one row per picture, in the order the lesson shows them.
#include "editor.h"

namespace zelvane::pictures {

namespace {

constexpr bool press = true; // the last command is the one to press now
constexpr bool held = false; // the commands are chosen; the learner works in the views

constexpr unsigned box = has_box, with_sphere = has_box | has_sphere, with_omni = with_sphere | has_omni,
                   with_spot = with_omni | has_spot, with_camera = with_spot | has_camera,
                   adjusted = with_camera | fov_widened;

using enum ViewName;
using enum Action;

const std::vector<Shot>& shots() {
    static const std::vector<Shot> table{
        // the box
        {"1.dat", {"CREATE"}, press, 0, top, none, "Choose a command"},
        {"2.dat", {"CREATE", "BOX"}, press, 0, top, none, "Choose an object"},
        {"3.dat", {"CREATE", "BOX"}, held, 0, top, point_top, "Click in TOP view"},
        {"5.dat", {"CREATE", "BOX"}, held, 0, top, drag_base, "Drag the base"},
        {"7.dat", {"CREATE", "BOX"}, held, 0, top, drag_height, "Drag the height"},
        {"8.dat", {"CREATE", "BOX"}, held, box, top, name_box, "Name the object"},
        {"9.dat", {"CREATE", "BOX"}, held, box, user, none, "Box01 created"},
        // the sphere
        {"a1.dat", {"CREATE"}, press, box, user, none, "Choose a command"},
        {"a2.dat", {"CREATE", "LSPHERE"}, press, box, user, none, "Choose an object"},
        {"a3.dat", {"CREATE", "LSPHERE", "SMOOTH"}, press, box, user, none, "Smooth or faceted"},
        {"a4.dat", {"CREATE", "LSPHERE", "SMOOTH"}, held, box, top, drag_radius, "Drag the radius"},
        {"a5.dat", {"CREATE", "LSPHERE", "SMOOTH"}, held, with_sphere, top, name_sphere, "Name the object"},
        {"a6.dat", {"CREATE", "LSPHERE", "SMOOTH"}, held, with_sphere, user, none, "Sphere01 created"},
        // the lights
        {"a8.dat", {"Lights"}, press, with_sphere, user, none, "Choose a command"},
        {"a9.dat", {"Lights", "Omni"}, press, with_sphere, user, none, "Choose a light"},
        {"a7.dat", {"Lights", "Omni", "CREATE"}, press, with_sphere, user, none, "Choose an action"},
        {"a11.dat", {"Lights", "Omni", "CREATE"}, held, with_omni, top, place_omni, "Place the light"},
        {"a12.dat", {"Lights", "SPOT"}, press, with_omni, top, none, "Choose a light"},
        {"a13.dat", {"Lights", "SPOT", "CREATE"}, held, with_spot, top, none, "Spot01 created"},
        // the material
        {"a14.dat", {"SURFACE", "MATERIAL"}, press, with_spot, top, none, "Surface commands"},
        {"a15.dat", {"SURFACE", "MATERIAL", "CHOOSE"}, held, with_spot, top, choose_gold, "Choose a material"},
        {"a17.dat", {"SURFACE", "MATERIAL", "ASSIGN"}, press, with_spot, top, none, "Material: GOLD"},
        {"a18.dat", {"SURFACE", "MATERIAL", "ASSIGN", "OBJECT"}, press, with_spot, top, pick_sphere, "Pick the object"},
        // the camera
        {"a20.dat", {"CAMERA"}, press, with_spot, top, none, "Choose a command"},
        {"a21.dat", {"CAMERA", "CREATE"}, press, with_spot, top, none, "Choose an action"},
        {"a22.dat", {"CAMERA", "CREATE"}, held, with_spot, top, place_camera, "Place the camera"},
        {"a23.dat", {"CAMERA", "CREATE"}, held, with_camera, top, none, "Camera01 created"},
        {"a24.dat", {"CAMERA", "FOV"}, press, with_camera, top, none, "Field of view"},
        {"a25.dat", {"CAMERA", "FOV"}, held, adjusted, top, camera_key, "C: camera view"},
        {"a26.dat", {"CAMERA", "FOV"}, held, adjusted, user, camera_view, "View: CAMERA01"},
        // the rendering
        {"a27.dat", {"RENDERER"}, press, adjusted | camera_in_user, user, none, "Choose a command"},
        {"a28.dat", {"RENDERER", "RENDER", "VIEW"}, press, adjusted, user, render, "Rendering done"},
    };
    return table;
}

} // namespace

std::vector<Picture> make_slides(const Kit& kit) {
    std::vector<Picture> out;
    for (const Shot& s : shots())
        out.push_back({s.file, Format::bmp, draw_editor(s, kit), vga_palette()});
    return out;
}

} // namespace zelvane::pictures
