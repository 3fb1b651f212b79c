// Renders the swing through the picture renderer and brings it down to 256 colours: each part of
// the picture (sky, box, sphere, the floor's light and dark tiles) has its own band of the
// palette, a ramp of that part's colours over the whole animation, and every pixel takes the
// nearest colour of its own part's band, so the gold never borrows a grey.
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

// The palette's bands: index 0 stays black; then the sky, the box, the sphere, the light tiles
// and the dark tiles.
struct Band {
    int first;
    int count;
};
constexpr std::array<Band, 5> bands{{{sky_first_colour, sky_colour_count},
                                     {41, 64},
                                     {sphere_first_colour, sphere_colour_count},
                                     {light_tile_first_colour, light_tile_colour_count},
                                     {dark_tile_first_colour, dark_tile_colour_count}}};
static_assert(sky_first_colour + sky_colour_count <= 41 && 41 + 64 <= sphere_first_colour &&
              sphere_first_colour + sphere_colour_count <= light_tile_first_colour &&
              light_tile_first_colour + light_tile_colour_count <= dark_tile_first_colour &&
              dark_tile_first_colour + dark_tile_colour_count <= 256);
constexpr int background_layer = 0;                       // layer i + 1 is the scene's object i
constexpr double swing_rad = 30 * std::numbers::pi / 180; // how far the camera swings each way
constexpr double lens_fov_deg = 36;                       // the animation camera's field of view, top to bottom
constexpr double pitch_deg = 10;                          // how far it looks down: the sky shows above the floor
constexpr double reach = 210;                             // its distance from the target along the floor

// The scene of the demonstration's rendering: its sky, its checkered floor, the box and the gold
// sphere under the same lights, so the animation looks like what the learner has just made.
r::Scene rendering_scene() {
    return pictures::lesson_scene(pictures::rendering_sky_top, pictures::rendering_sky_bottom);
}

// The demonstration's view carried round the target, easing into each turn. A whole circle would
// change most of the screen from frame to frame; a slow swing lets most frames be stored as small
// line deltas.  The camera looks from the demonstration's side, but from further back, lower and
// through a longer lens: the demonstration's wide lens stretches the sphere into an egg towards
// the edges of the picture, and here the sphere must look round, with the sky above the floor.
r::Camera swinging_camera(int frame) {
    const auto& w = pictures::world();
    r::Camera camera = pictures::lesson_camera();
    camera.fov_deg = lens_fov_deg;
    const double angle = std::atan2(w.camera.y - w.camera_target.y, w.camera.x - w.camera_target.x) +
                         swing_rad * std::sin(2 * std::numbers::pi * frame / animation_frames);
    camera.eye = {w.camera_target.x + reach * std::cos(angle), w.camera_target.y + reach * std::sin(angle),
                  w.camera_target.z + reach * std::tan(pitch_deg * std::numbers::pi / 180)};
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
    const r::Scene scene = rendering_scene();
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
