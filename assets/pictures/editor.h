// The modeller the demonstration's screenshots show: four views (TOP, FRONT, LEFT, USER) with
// grids and wireframes, a command column on the right, a prompt bar on top, and what the
// learner is doing at that moment (a highlighted command, the pointer, a shape being dragged, a
// dialog, the rendering).
#pragma once

#include "pictures.h"

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace zelvane::pictures {

// What stands in the scene so far.
enum Things : unsigned {
    has_box = 1,
    has_sphere = 2,
    has_omni = 4,
    has_spot = 8,
    has_camera = 16,
    fov_widened = 32,    // the camera's field of view as the learner adjusted it
    camera_in_user = 64, // the bottom-right view was switched to look through the camera (C)
};

enum class ViewName { top, front, left, user };

// The step's interaction, drawn over the views.
enum class Action {
    none,
    point_top,    // the pointer rests in the TOP view
    drag_base,    // the box's base is being dragged in TOP
    drag_height,  // the box's height is being dragged
    name_box,     // the name dialog for the new box
    drag_radius,  // the sphere's circle is being dragged in TOP
    name_sphere,  // the name dialog for the new sphere
    place_omni,   // the light is set down beside the sphere
    pick_sphere,  // the sphere is picked for the material
    choose_gold,  // the material list with GOLD chosen
    place_camera, // the camera is set down and aimed
    camera_key,   // C pressed in USER: that view looks through the camera, which is being adjusted
    camera_view,  // the camera's view, enlarged, with the adjusted framing
    render,       // the rendering in place of the views
};

struct Shot {
    const char* file;
    std::vector<const char*> menu; // commands chosen, from the top level down
    bool menu_target;              // the last command of menu is the one to press now
    unsigned things;               // what the scene holds
    ViewName active;               // the view with the white frame
    Action action;
    const char* prompt;
};

constexpr int slide_width = 252;
constexpr int slide_height = 218;

Canvas draw_editor(const Shot& shot, const Kit& kit);

// The command column alone, for a picture of its own: items of item_height pixels in a column
// of the given width (used by the exercise's side picture).
void draw_command_column(Canvas& canvas, const Kit& kit, Rect area, int item_height,
                         const std::vector<const char*>& menu, bool menu_target, Point* target_at);

// Where the parts of the editor stand in a slide, for a lesson that points at them: the prompt
// bar, the four views together and each alone, the command column, the bar of a command in the
// column drawn for menu (none when that column does not show it), the name dialog's field.
Rect prompt_bar_rect();
Rect views_rect();
Rect view_rect(ViewName v);
Rect command_column_rect();
std::optional<Rect> command_rect(const std::vector<const char*>& menu, std::string_view name);
Rect name_field_rect();

// The mouse pointer with its tip at (x, y).
void draw_pointer(Canvas& canvas, int x, int y);

} // namespace zelvane::pictures
