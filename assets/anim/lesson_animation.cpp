// Renders the swing through the picture renderer and brings it down to 256 colours: each part of
// the picture (background, box, sphere, floor) has its own band of the palette, a ramp of that
// part's colours over the whole animation, and every pixel takes the nearest colour of its own
// part's band, so the gold never borrows a grey.
#include "anim/lesson_animation.h"

#include "world.h"
#include "zelvane/render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>

namespace zelvane::anim {
namespace {

namespace r = zelvane::render;

// The palette's bands: index 0 stays black; then the background, the box, the sphere, the floor.
struct Band {
    int first;
    int count;
};
constexpr std::array<Band, 4> bands{{{1, 40}, {41, 64}, {sphere_first_colour, sphere_colour_count}, {205, 51}}};
constexpr int background_layer = 0;                       // layer i + 1 is the scene's object i
constexpr double swing_rad = 30 * std::numbers::pi / 180; // how far the camera swings each way
constexpr double lens_fov_deg = 24;                       // the animation camera's field of view, top to bottom

r::Scene lesson_floor_scene() {
    r::Scene scene = pictures::lesson_scene({0.05, 0.07, 0.20}, {0.30, 0.36, 0.52});
    scene.objects.resize(2); // the box and the sphere; the slides' checkered tiles shimmer at 320x200
    // an even floor out to the horizon: a lit one would shift its shading rings every frame
    r::Material floor{{0.40, 0.44, 0.38}, 1.0, 0.0, 0.0, 10, {1, 1, 1}, false};
    scene.objects.push_back({r::make_floor(-4000, -4000, 4000, 4000, 0), floor});
    return scene;
}

// The demonstration's view carried round the target, easing into each turn. A whole circle would
// change most of the screen from frame to frame; a slow swing lets most frames be stored as small
// line deltas.  The camera frames the scene as the demonstration's does, but from further back
// through a longer lens: the demonstration's wide lens stretches the sphere into an egg towards
// the edges of the picture, and here the sphere must look round.
r::Camera swinging_camera(int frame) {
    const auto& w = pictures::world();
    r::Camera camera = pictures::lesson_camera();
    auto half_tan = [](double fov_deg) { return std::tan(fov_deg * std::numbers::pi / 360); };
    const double back = half_tan(camera.fov_deg) / half_tan(lens_fov_deg);
    camera.fov_deg = lens_fov_deg;
    const double dx = (w.camera.x - w.camera_target.x) * back, dy = (w.camera.y - w.camera_target.y) * back;
    const double radius = std::hypot(dx, dy);
    const double angle = std::atan2(dy, dx) + swing_rad * std::sin(2 * std::numbers::pi * frame / animation_frames);
    camera.eye = {w.camera_target.x + radius * std::cos(angle), w.camera_target.y + radius * std::sin(angle),
                  w.camera_target.z + (w.camera.z - w.camera_target.z) * back};
    // mode 13h fills a 4:3 screen, so each pixel shows 1.2 times as tall as it is wide: the
    // frames are drawn that much wider and the sphere is round where the learner sees it
    camera.pixel_aspect = 5.0 / 6.0;
    return camera;
}

int layer_at(const r::Rendering& shot, std::size_t pixel) {
    const int id = shot.object_at[pixel];
    return id < 0 || id + 1 >= int(bands.size()) ? background_layer : id + 1;
}

// How a palette colour looks once the VGA has widened its 6-bit components.
r::Rgb shown(const Colour& c) {
    auto wide = [](std::uint8_t v) { return std::uint8_t(v << 2 | v >> 4); };
    return {wide(c.red), wide(c.green), wide(c.blue)};
}

int brightness(r::Rgb c) {
    return 299 * c.r + 587 * c.g + 114 * c.b;
}

// A band's colours as a ramp from the part's darkest to its brightest colour in even steps of
// brightness, each step the average of the colours that fall into it (steps nobody falls into
// are left out): shading then quantises into even, concentric bands instead of blotches.
std::vector<r::Rgb> ramp(std::span<const r::Rgb> samples, int count) {
    if (samples.empty()) return {};
    const auto [darkest, brightest] = std::minmax_element(
        samples.begin(), samples.end(), [](r::Rgb a, r::Rgb b) { return brightness(a) < brightness(b); });
    const long low = brightness(*darkest), span = std::max(1L, long(brightness(*brightest)) - low + 1);
    std::vector<std::array<long, 4>> sums(std::size_t(count), {0, 0, 0, 0});
    for (r::Rgb c : samples) {
        auto& s = sums[std::size_t((brightness(c) - low) * count / span)];
        s[0] += c.r, s[1] += c.g, s[2] += c.b, s[3] += 1;
    }
    std::vector<r::Rgb> out;
    for (const auto& s : sums)
        if (s[3] > 0)
            out.push_back({std::uint8_t((s[0] + s[3] / 2) / s[3]), std::uint8_t((s[1] + s[3] / 2) / s[3]),
                           std::uint8_t((s[2] + s[3] / 2) / s[3])});
    return out;
}

} // namespace

Animation lesson_animation() {
    const r::Scene scene = lesson_floor_scene();
    std::vector<r::Rendering> shots;
    shots.reserve(animation_frames);
    for (int frame = 0; frame < animation_frames; ++frame)
        shots.push_back(r::render_scene(scene, swinging_camera(frame), fli_width, fli_height, {.supersample = 2}));

    Animation out{};
    std::array<std::vector<r::Rgb>, bands.size()> band_colours;
    {
        std::array<std::vector<r::Rgb>, bands.size()> samples;
        for (const r::Rendering& shot : shots)
            for (std::size_t i = 0; i < shot.object_at.size(); i += 3)
                samples[layer_at(shot, i)].push_back(shot.image.pixels()[i]);
        for (std::size_t layer = 0; layer < bands.size(); ++layer) {
            const Band band = bands[layer];
            const std::vector<r::Rgb> chosen = ramp(samples[layer], band.count);
            for (std::size_t i = 0; i < chosen.size(); ++i) {
                Colour& entry = out.palette[std::size_t(band.first) + i];
                entry = {std::uint8_t(chosen[i].r >> 2), std::uint8_t(chosen[i].g >> 2),
                         std::uint8_t(chosen[i].b >> 2)};
                band_colours[layer].push_back(shown(entry));
            }
        }
    }

    out.pictures.resize(shots.size());
    for (std::size_t f = 0; f < shots.size(); ++f) {
        const r::Rendering& shot = shots[f];
        for (std::size_t i = 0; i < out.pictures[f].size(); ++i) {
            const int layer = layer_at(shot, i);
            const std::uint8_t within = r::nearest_index(shot.image.pixels()[i], band_colours[layer]);
            out.pictures[f][i] = std::uint8_t(bands[layer].first + within);
        }
    }
    return out;
}

} // namespace zelvane::anim
