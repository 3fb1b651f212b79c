// The modeller's screen as the demonstration's screenshots show it.
#include "editor.h"
#include "shaded.h"
#include "world.h"

#include <cmath>
#include <map>
#include <numbers>
#include <string>

namespace zelvane::pictures {

namespace {

// Colours of the default palette the demonstration shows its slides in.
enum : std::uint8_t {
    black = 0,
    blue = 1,
    red = 4,
    brown = 6,
    grey = 7,
    dark = 8,
    cyan = 11,
    pink = 12,
    yellow = 14,
    white = 15
};

constexpr int bar_height = 10;
constexpr Rect views_area{0, bar_height, 184, slide_height - bar_height};
constexpr Rect column_area{184, bar_height, slide_width - 184, slide_height - bar_height};

// The command tree, keyed by the path of the command whose choices it lists.
const std::map<std::string, std::vector<const char*>>& command_tree() {
    static const std::map<std::string, std::vector<const char*>> tree{
        {"", {"CREATE", "SELECT", "MODIFY", "SURFACE", "Lights", "CAMERA", "RENDERER", "DISPLAY"}},
        {"CREATE", {"BOX", "LSPHERE", "GSPHERE", "CYLINDER", "TUBE", "CONE", "TORUS"}},
        {"CREATE/LSPHERE", {"SMOOTH", "FACETED"}},
        {"Lights", {"Ambient", "Omni", "SPOT"}},
        {"Lights/Omni", {"CREATE", "MOVE", "ADJUST", "DELETE"}},
        {"Lights/SPOT", {"CREATE", "MOVE", "ADJUST", "DELETE"}},
        {"SURFACE", {"MATERIAL", "MAPPING", "SHADING", "NORMALS"}},
        {"SURFACE/MATERIAL", {"CHOOSE", "ASSIGN", "GET", "SHOW"}},
        {"SURFACE/MATERIAL/ASSIGN", {"OBJECT", "ELEMENT", "FACE"}},
        {"CAMERA", {"CREATE", "MOVE", "FOV", "ROLL", "DOLLY"}},
        {"RENDERER", {"RENDER", "SETUP", "OPTIONS"}},
        {"RENDERER/RENDER", {"VIEW", "REGION", "BLOWUP", "OBJECT", "LAST"}},
    };
    return tree;
}

std::string path_of(const std::vector<const char*>& menu, std::size_t count) {
    std::string p;
    for (std::size_t i = 0; i < count; ++i)
        p += (i ? "/" : "") + std::string(menu[i]);
    return p;
}

const std::vector<const char*>* choices_of(const std::string& path) {
    auto it = command_tree().find(path);
    return it == command_tree().end() ? nullptr : &it->second;
}

enum class Style { plain, chosen, target };

Point to_pixel(const Projector& p, Vec3 v) {
    ScreenPoint s = p.project(v).value_or(ScreenPoint{-100, -100, 0});
    return {static_cast<int>(std::floor(s.x)), static_cast<int>(std::floor(s.y))};
}

} // namespace

void draw_pointer(Canvas& canvas, int x, int y) {
    static const char* const arrow[] = {
        "X.......", "XX......", "XWX.....", "XWWX....", "XWWWX...", "XWWWWX..", "XWWWWWX.",
        "XWWWWWWX", "XWWWWXXX", "XWXWWX..", "XX.XWWX.", "X...XWX.", ".....XWX", ".....XX.",
    };
    for (int r = 0; r < 14; ++r)
        for (int c = 0; c < 8; ++c) {
            char p = arrow[r][c];
            if (p == 'X') canvas.set(x + c, y + r, black);
            if (p == 'W') canvas.set(x + c, y + r, white);
        }
}

namespace {

// One line of the command column: its bar, how it shows and where its text starts.
struct ColumnItem {
    const char* name;
    Rect bar;
    Style style;
    int text_y;
};

struct ColumnLayout {
    std::vector<ColumnItem> items;
    int separator_y = -1; // the upper of the separator's two lines, when the column has one
};

ColumnLayout column_layout(Rect area, int item_height, const std::vector<const char*>& menu, bool menu_target) {
    ColumnLayout out;
    int y = area.y + 2;
    auto item = [&](const char* name, Style style) {
        out.items.push_back({name, Rect{area.x + 3, y, area.w - 5, item_height - 1}, style, y + (item_height - 8) / 2});
        y += item_height;
    };
    const std::size_t n = menu.size();
    // The top level always shows; below it the chosen commands between the top level and the
    // list in use stand as headings, then the list the learner picks from now.
    for (const char* name : *choices_of("")) {
        Style s = Style::plain;
        if (n > 0 && std::string(name) == menu[0]) s = (n == 1 && menu_target) ? Style::target : Style::chosen;
        item(name, s);
    }
    if (n < 2) return out;
    const std::size_t parent = n - 1; // the commands whose last one opened the list in use
    out.separator_y = y + 1;
    y += 4;
    for (std::size_t i = 1; i < parent; ++i)
        item(menu[i], Style::chosen);
    const auto* list = choices_of(path_of(menu, parent));
    if (!list) return out;
    for (const char* name : *list) {
        Style s = Style::plain;
        if (std::string(name) == menu[parent]) s = menu_target ? Style::target : Style::chosen;
        item(name, s);
    }
    return out;
}

} // namespace

void draw_command_column(Canvas& canvas, const Kit& kit, Rect area, int item_height,
                         const std::vector<const char*>& menu, bool menu_target, Point* target_at) {
    fill_rect(canvas, {area.x, area.y}, {area.right(), area.bottom()}, grey);
    line(canvas, {area.x, area.y}, {area.x, area.bottom()}, dark);
    line(canvas, {area.x + 1, area.y}, {area.x + 1, area.bottom()}, white);
    const ColumnLayout layout = column_layout(area, item_height, menu, menu_target);
    if (layout.separator_y >= 0) {
        line(canvas, {area.x + 3, layout.separator_y}, {area.right() - 2, layout.separator_y}, dark);
        line(canvas, {area.x + 3, layout.separator_y + 1}, {area.right() - 2, layout.separator_y + 1}, white);
    }
    for (const ColumnItem& it : layout.items) {
        const Rect& bar = it.bar;
        std::uint8_t ink = black;
        if (it.style != Style::plain) {
            fill_rect(canvas, {bar.x, bar.y}, {bar.right(), bar.bottom()}, it.style == Style::target ? red : blue);
            ink = it.style == Style::target ? yellow : white;
        }
        draw_text8(canvas, kit.latin, bar.x + 1, it.text_y, it.name, ink);
        if (it.style == Style::target && target_at)
            *target_at = {bar.x + 1 + std::max(4, text8_width(it.name) - 6), it.text_y + 5};
    }
}

Rect prompt_bar_rect() {
    return {0, 0, slide_width, bar_height};
}
Rect views_rect() {
    return views_area;
}
Rect command_column_rect() {
    return column_area;
}

Rect view_rect(ViewName v) {
    const int x = v == ViewName::top || v == ViewName::left ? views_area.x : 92;
    const int y = v == ViewName::top || v == ViewName::front ? views_area.y : views_area.y + 104;
    return {x, y, 92, 104};
}

Rect name_field_rect() {
    return {4 + 6, 84 + 28, 176 - 12, 12};
}

std::optional<Rect> command_rect(const std::vector<const char*>& menu, std::string_view name) {
    for (const ColumnItem& it : column_layout(column_area, 9, menu, false).items)
        if (name == it.name) return it.bar;
    return std::nullopt;
}

namespace {

struct ViewSetup {
    const char* label;
    Camera camera;
};

ViewSetup view_setup(ViewName v) {
    constexpr double height = 140;
    switch (v) {
    case ViewName::top:
        return {"TOP", Camera::top({4, -36, 0}, height)};
    case ViewName::front:
        return {"FRONT", Camera::front({4, 0, 44}, height)};
    case ViewName::left:
        return {"LEFT", Camera::left({0, -30, 44}, height)};
    case ViewName::user:
        break;
    }
    Camera user;
    user.eye = {150, -190, 140};
    user.target = {0, -10, 20};
    user.fov_deg = 31;
    return {"USER", user};
}

void grid(Canvas& c, const Projector& p, ViewName v) {
    if (v == ViewName::user) {
        for (int i = -100; i <= 100; i += 25) {
            draw_segment(c, p, {double(i), -100, 0}, {double(i), 100, 0}, dark, 0xAAAA);
            draw_segment(c, p, {-100, double(i), 0}, {100, double(i), 0}, dark, 0xAAAA);
        }
        return;
    }
    // dots every 20 units in the view's plane, and the two axes through the origin
    for (int i = -200; i <= 200; i += 20)
        for (int j = -200; j <= 200; j += 20) {
            Vec3 q = v == ViewName::top     ? Vec3{double(i), double(j), 0}
                     : v == ViewName::front ? Vec3{double(i), 0, double(j)}
                                            : Vec3{0, double(i), double(j)};
            Point px = to_pixel(p, q);
            c.set(px.x, px.y, dark);
        }
    Vec3 a1 = v == ViewName::left ? Vec3{0, -400, 0} : Vec3{-400, 0, 0};
    Vec3 b1 = v == ViewName::left ? Vec3{0, 400, 0} : Vec3{400, 0, 0};
    Vec3 a2 = v == ViewName::top ? Vec3{0, -400, 0} : Vec3{0, 0, -400};
    Vec3 b2 = v == ViewName::top ? Vec3{0, 400, 0} : Vec3{0, 0, 400};
    draw_segment(c, p, a1, b1, dark);
    draw_segment(c, p, a2, b2, dark);
}

void omni_icon(Canvas& c, Point at) {
    for (int d = 1; d <= 3; ++d) {
        for (Point k : {Point{d, 0}, Point{-d, 0}, Point{0, d}, Point{0, -d}})
            c.set(at.x + k.x, at.y + k.y, yellow);
        if (d < 3)
            for (Point k : {Point{d, d}, Point{-d, d}, Point{d, -d}, Point{-d, -d}})
                c.set(at.x + k.x, at.y + k.y, yellow);
    }
    c.set(at.x, at.y, white);
}

// The spot light: its body, the aim at the sphere and the edges of its beam, dotted.
void spot_light(Canvas& c, const Projector& p, bool beam) {
    const World& w = world();
    if (beam) {
        Vec3 dir = w.sphere_centre - w.spot;
        double dist = length(dir);
        Mesh cone = make_cone(w.spot, dir, dist, dist * std::tan(9 * std::numbers::pi / 180), 16);
        for (auto [i, j] : cone.edges)
            draw_segment(c, p, cone.vertices[i], cone.vertices[j], yellow, 0xAAAA);
    }
    Point at = to_pixel(p, w.spot);
    fill_circle(c, at, 2, yellow);
    c.set(at.x, at.y, white);
}

// The camera: a small body at the eye, its aim at the target, and the first part of its
// frustum (the field of view).
void camera_marker(Canvas& c, const Projector& p, double fov_deg, bool cone) {
    const World& w = world();
    Vec3 f = w.camera_target - w.camera;
    double d = 0.45 * length(f); // the frustum is drawn part of the way, the aim all of it
    Vec3 fw = normalized(f);
    Vec3 right = normalized(cross(fw, {0, 0, 1})), up = cross(right, fw);
    double hh = d * std::tan(fov_deg * std::numbers::pi / 360), hw = hh * 4 / 3;
    Vec3 corner[4];
    for (int i = 0; i < 4; ++i)
        corner[i] = w.camera + fw * d + right * (i == 0 || i == 3 ? -hw : hw) + up * (i < 2 ? hh : -hh);
    if (cone)
        for (int i = 0; i < 4; ++i) {
            draw_segment(c, p, w.camera, corner[i], cyan);
            draw_segment(c, p, corner[i], corner[(i + 1) % 4], cyan);
        }
    draw_segment(c, p, w.camera, w.camera_target, cyan, 0xCCCC);
    Point at = to_pixel(p, w.camera);
    fill_rect(c, {at.x - 2, at.y - 2}, {at.x + 2, at.y + 2}, cyan);
    rectangle(c, {at.x - 3, at.y - 3}, {at.x + 3, at.y + 3}, black);
}

void keycap(Canvas& c, const Kit& kit, Point at, const char* key) {
    fill_rect(c, at, {at.x + 11, at.y + 11}, grey);
    bevel(c, {at.x, at.y, 12, 12}, white, dark, white, black);
    draw_text8(c, kit.latin, at.x + 2, at.y + 2, key, black);
}

// Colours the dithering may mix for each part of a shaded picture in the default palette.
constexpr std::uint8_t backdrop[] = {black, blue};
constexpr std::uint8_t greys[] = {black, dark, grey, white};
constexpr std::uint8_t golds[] = {black, brown, yellow, white};
constexpr std::uint8_t light_tiles[] = {black, dark};
constexpr std::uint8_t dark_tiles[] = {black, blue};

Canvas gold_sample(int w, int h);

struct Drawn {
    std::optional<Point> pointer;
};

// One view of the scene in rect, with the step's marks that belong to this view.
void draw_view(Canvas& c, const Kit& kit, Rect r, ViewName v, const Shot& s, bool through_camera, Drawn& out) {
    const World& w = world();
    fill_rect(c, {r.x, r.y}, {r.right(), r.bottom()}, black);
    Rect inner{r.x + 1, r.y + 1, r.w - 2, r.h - 2};
    ViewSetup setup = view_setup(v);
    const char* label = setup.label;
    if (through_camera) {
        setup.camera = lesson_camera();
        label = "CAMERA01";
    }
    Projector p(setup.camera, inner);
    c.set_clip(inner);
    if (!through_camera) grid(c, p, v);

    const bool top = v == ViewName::top && !through_camera;
    std::uint8_t sphere_ink = s.action == Action::pick_sphere ? pink : white;
    const bool flat_view = v != ViewName::user; // the perspective view leaves beams and frustums out

    if (s.things & has_box) draw_wireframe(c, p, make_box(w.box_a, w.box_b), white);
    if (s.things & has_sphere) draw_wireframe(c, p, make_sphere(w.sphere_centre, w.sphere_radius, 16, 8), sphere_ink);
    if (!through_camera) {
        if (s.things & has_omni) omni_icon(c, to_pixel(p, w.omni));
        if (s.things & has_spot) spot_light(c, p, flat_view);
        if (s.things & has_camera)
            camera_marker(c, p, s.things & fov_widened ? w.adjusted_fov_deg : w.camera_fov_deg, flat_view);
    }

    switch (s.action) {
    case Action::point_top:
        if (top) out.pointer = to_pixel(p, {-45, -10, 0});
        break;
    case Action::drag_base:
        if (top) {
            Point a = to_pixel(p, {w.box_a.x, w.box_b.y, 0}), b = to_pixel(p, {w.box_b.x, w.box_a.y, 0});
            rectangle(c, a, b, white);
            out.pointer = b;
        }
        break;
    case Action::drag_height: {
        // the base stands drawn; the height grows as the learner drags a length
        Vec3 a = w.box_a, b = w.box_b;
        if (top) {
            rectangle(c, to_pixel(p, {a.x, b.y, 0}), to_pixel(p, {b.x, a.y, 0}), white);
            // a length dragged upwards beside the base, two pixels wide so the pointer at its
            // end leaves it in sight
            Point from = to_pixel(p, {b.x + 16, a.y, 0}), to = to_pixel(p, {b.x + 16, a.y + (b.z - a.z), 0});
            fill_rect(c, {from.x - 2, to.y}, {from.x - 1, from.y}, yellow);
            out.pointer = to;
        } else {
            Mesh growing = make_box(a, {b.x, b.y, a.z + 0.7 * (b.z - a.z)});
            for (auto [i, j] : growing.edges)
                draw_segment(c, p, growing.vertices[i], growing.vertices[j], white, 0xCCCC);
        }
        break;
    }
    case Action::drag_radius:
        if (top) {
            Point centre = to_pixel(p, w.sphere_centre);
            double a = -35 * std::numbers::pi / 180;
            Point edge = to_pixel(p, w.sphere_centre + Vec3{std::cos(a), std::sin(a), 0} * w.sphere_radius);
            int radius = static_cast<int>(std::lround(std::hypot(edge.x - centre.x, edge.y - centre.y)));
            circle(c, centre, radius, white);
            line(c, centre, edge, yellow, 0xCCCC);
            out.pointer = edge;
        }
        break;
    case Action::place_omni:
        if (top) out.pointer = to_pixel(p, w.omni);
        break;
    case Action::pick_sphere:
        if (top) out.pointer = to_pixel(p, w.sphere_centre + Vec3{8, -6, 0});
        break;
    case Action::place_camera:
        if (top) {
            draw_segment(c, p, w.camera, w.camera_target, cyan, 0xCCCC);
            Point at = to_pixel(p, w.camera);
            fill_rect(c, {at.x - 2, at.y - 2}, {at.x + 2, at.y + 2}, cyan);
            rectangle(c, {at.x - 3, at.y - 3}, {at.x + 3, at.y + 3}, black);
            out.pointer = to_pixel(p, w.camera_target);
        }
        break;
    case Action::camera_key:
        if (through_camera) keycap(c, kit, {inner.right() - 14, inner.bottom() - 14}, "C");
        if (top) out.pointer = to_pixel(p, w.camera);
        break;
    default:
        break;
    }

    c.reset_clip();
    draw_text8(c, kit.latin, r.x + 3, r.y + 3, label, grey);
    bool active = through_camera ? s.action == Action::camera_key || s.action == Action::camera_view : s.active == v;
    rectangle(c, {r.x, r.y}, {r.right(), r.bottom()}, active ? white : dark);
}

void dialog_frame(Canvas& c, const Kit& kit, Rect r, const char* title) {
    fill_rect(c, {r.x, r.y}, {r.right(), r.bottom()}, grey);
    bevel(c, r, white, dark, grey, black);
    fill_rect(c, {r.x + 3, r.y + 3}, {r.right() - 3, r.y + 12}, blue);
    draw_text8(c, kit.latin, r.x + 5, r.y + 4, title, white);
}

Point button(Canvas& c, const Kit& kit, Rect r, const char* text) {
    fill_rect(c, {r.x, r.y}, {r.right(), r.bottom()}, grey);
    bevel(c, r, white, dark, grey, black);
    int tx = r.x + (r.w - text8_width(text)) / 2;
    draw_text8(c, kit.latin, tx, r.y + (r.h - 8) / 2, text, black);
    return {tx + text8_width(text) - 4, r.y + r.h / 2};
}

Point name_dialog(Canvas& c, const Kit& kit, const char* name) {
    Rect r{4, 84, 176, 66};
    dialog_frame(c, kit, r, "Object Name");
    draw_text8(c, kit.latin, r.x + 6, r.y + 17, "Name for new object:", black);
    Rect field = name_field_rect();
    fill_rect(c, {field.x, field.y}, {field.right(), field.bottom()}, white);
    rectangle(c, {field.x, field.y}, {field.right(), field.bottom()}, black);
    draw_text8(c, kit.latin, field.x + 3, field.y + 2, name, black);
    int cx = field.x + 3 + text8_width(name);
    fill_rect(c, {cx + 1, field.y + 2}, {cx + 6, field.y + 9}, black);
    Point ok = button(c, kit, {r.x + 28, r.y + 46, 44, 14}, "OK");
    button(c, kit, {r.x + 100, r.y + 46, 56, 14}, "Cancel");
    return ok;
}

Point material_dialog(Canvas& c, const Kit& kit) {
    Rect r{3, 16, 178, 196};
    dialog_frame(c, kit, r, "MATERIALS LIBRARY");
    static const char* const names[] = {"BLUE GLASS", "BRASS",       "CHROME", "COPPER",      "GOLD", "GREEN PLASTIC",
                                        "MARBLE",     "RED PLASTIC", "SILVER", "WHITE MATTE", "WOOD"};
    Rect list{r.x + 5, r.y + 17, 110, 11 * 10 + 4};
    fill_rect(c, {list.x, list.y}, {list.right(), list.bottom()}, white);
    rectangle(c, {list.x, list.y}, {list.right(), list.bottom()}, black);
    Point gold{};
    for (int i = 0; i < 11; ++i) {
        int y = list.y + 2 + 10 * i;
        bool chosen = std::string(names[i]) == "GOLD";
        if (chosen) fill_rect(c, {list.x + 2, y}, {list.right() - 2, y + 9}, red);
        draw_text8(c, kit.latin, list.x + 4, y + 1, names[i], chosen ? yellow : black);
        if (chosen) gold = {list.x + 4 + 36, y + 3};
    }
    // a sample of the material chosen
    Rect sample{list.right() + 6, list.y, r.right() - list.right() - 11, 54};
    Canvas swatch = gold_sample(sample.w, sample.h);
    blit(c, swatch, sample.x, sample.y);
    rectangle(c, {sample.x - 1, sample.y - 1}, {sample.right() + 1, sample.bottom() + 1}, black);
    draw_text8(c, kit.latin, sample.x + (sample.w - 32) / 2, sample.bottom() + 5, "GOLD", black);
    draw_text8(c, kit.latin, r.x + 6, list.bottom() + 8, "Current: GOLD", black);
    button(c, kit, {r.x + 22, r.bottom() - 22, 50, 15}, "OK");
    button(c, kit, {r.x + 100, r.bottom() - 22, 58, 15}, "Cancel");
    return gold;
}

Canvas gold_sample(int w, int h) {
    Scene s;
    s.objects.push_back(
        {make_sphere({0, 0, 0}, 1, 40, 20), {{1.0, 0.74, 0.22}, 0.18, 0.75, 0.9, 28, {1.0, 0.92, 0.6}, true}});
    s.lights.push_back({{-4, -6, 5}, {1, 1, 1}});
    Camera cam;
    cam.eye = {0, -6, 0};
    cam.target = {0, 0, 0};
    cam.fov_deg = 24;
    return dither_parts(render_scene(s, cam, w, h, {3}), vga_palette(), {backdrop, golds});
}

// The lesson's scene through its camera: the box (object 0) and the gold sphere (object 1).
Canvas rendered_view(int w, int h) {
    Rendering shot = render_scene(lesson_scene(rendering_sky_top, rendering_sky_bottom), lesson_camera(), w, h, {3});
    return dither_parts(shot, vga_palette(), {backdrop, greys, golds, light_tiles, dark_tiles});
}

} // namespace

Canvas draw_editor(const Shot& s, const Kit& kit) {
    Canvas c(slide_width, slide_height, black);
    Drawn drawn;

    // the prompt bar
    fill_rect(c, {0, 0}, {slide_width - 1, bar_height - 1}, blue);
    draw_text8(c, kit.latin, 2, 1, "3D EDITOR", white);
    draw_text8(c, kit.latin, 2 + 10 * 8, 1, s.prompt, yellow);

    const Rect top = view_rect(ViewName::top), front = view_rect(ViewName::front), left = view_rect(ViewName::left),
               user = view_rect(ViewName::user);
    if (s.action == Action::camera_view) {
        draw_view(c, kit, views_area, ViewName::user, s, true, drawn);
    } else if (s.action == Action::render) {
        Canvas shot = rendered_view(views_area.w, views_area.h);
        blit(c, shot, views_area.x, views_area.y);
        draw_text8(c, kit.latin, views_area.x + 3, views_area.y + 3, "CAMERA01", grey);
    } else {
        draw_view(c, kit, top, ViewName::top, s, false, drawn);
        draw_view(c, kit, front, ViewName::front, s, false, drawn);
        draw_view(c, kit, left, ViewName::left, s, false, drawn);
        draw_view(c, kit, user, ViewName::user, s, s.action == Action::camera_key || (s.things & camera_in_user) != 0,
                  drawn);
    }

    switch (s.action) {
    case Action::name_box:
        drawn.pointer = name_dialog(c, kit, "Box01");
        break;
    case Action::name_sphere:
        drawn.pointer = name_dialog(c, kit, "Sphere01");
        break;
    case Action::choose_gold:
        drawn.pointer = material_dialog(c, kit);
        break;
    default:
        break;
    }

    Point target{};
    draw_command_column(c, kit, column_area, 9, s.menu, s.menu_target, &target);
    // a command to press takes the pointer unless the step has the learner point into the views
    if (s.menu_target && !drawn.pointer) drawn.pointer = target;
    if (drawn.pointer) draw_pointer(c, drawn.pointer->x, drawn.pointer->y);
    return c;
}

} // namespace zelvane::pictures
