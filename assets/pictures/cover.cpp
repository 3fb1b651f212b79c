// "cover.dat": the launcher's cover in its own 16 colours. The title in large letters, and a box
// and a gold ball lit from the left on a floor under a night-blue sky; the middle stays calm for
// the four menu buttons drawn over it (x 200-450, y 150-440). The buttons draw with colours 0,
// 4, 7, 8, 11 and 15, so those keep their usual look; colour 9 is the sky's top, which also
// fills the screen's top row that the picture does not reach.
#include "shaded.h"

#include <algorithm>

namespace zelvane::pictures {

namespace {

enum : std::uint8_t {
    black = 0,
    sky_deep = 1,
    sky_mid = 2,
    sky_low = 3,
    red = 4,
    gold_dark = 5,
    gold_mid = 6,
    light_grey = 7,
    dark_grey = 8,
    sky_top = 9,
    gold_bright = 10,
    highlight = 11,
    gold_shine = 12,
    steel = 13,
    steel_light = 14,
    white = 15
};

const Palette16 cover_palette{{
    {0x00, 0x00, 0x00},
    {0x14, 0x1C, 0x40},
    {0x24, 0x34, 0x6C},
    {0x40, 0x5C, 0x98},
    {0xAA, 0x00, 0x00},
    {0x5C, 0x38, 0x08},
    {0xAC, 0x78, 0x1C},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x08, 0x0C, 0x24},
    {0xF0, 0xC0, 0x40},
    {0x55, 0xFF, 0xFF},
    {0xFC, 0xF0, 0xB0},
    {0x68, 0x74, 0x8C},
    {0xA4, 0xB0, 0xC8},
    {0xFF, 0xFF, 0xFF},
}};

// A title text: Chinese characters in their full cells, Latin letters (drawn with their
// full-width glyphs) set close by their own ink width, as a typesetter would.
struct Title {
    const Kit& kit;
    std::string text;
    int scale;

    template <class F> int walk(F&& draw) const {
        int x = 0;
        for (std::size_t i = 0; i < text.size();) {
            auto b = static_cast<std::uint8_t>(text[i]);
            if (b < 0x80) {
                Glyph16 g = kit.hz.glyph(0xA3, static_cast<std::uint8_t>(b + 0x80));
                int left = 16, right = -1;
                for (int col = 0; col < 16; ++col)
                    for (int r = 0; r < 16; ++r)
                        if (g[static_cast<std::size_t>(2 * r + col / 8)] & (0x80 >> (col % 8))) {
                            left = std::min(left, col);
                            right = std::max(right, col);
                        }
                if (right < left) left = 0, right = 5; // a space
                draw(x - left * scale, text.substr(i, 1));
                x += (right - left + 3) * scale;
                ++i;
            } else {
                draw(x, text.substr(i, 2));
                x += 17 * scale;
                i += 2;
            }
        }
        return x - scale;
    }
    int width() const {
        return walk([](int, const std::string&) {});
    }
    void draw(Canvas& c, int x, int y, std::uint8_t ink, std::uint8_t rim) const {
        walk([&](int dx, const std::string& one) {
            draw_hz(c, kit.hz, x + dx + scale + 1, y + scale + 1, one, black, scale);
            draw_hz(c, kit.hz, x + dx - 1, y - 1, one, rim, scale);
            draw_hz(c, kit.hz, x + dx, y, one, ink, scale);
        });
    }
};

} // namespace

namespace {

// The scene alone, without the titles, drawn once for the cover and the opening.
const Canvas& cover_scene() {
    static const Canvas scene = [] {
        constexpr int w = 640, h = 480;
        Scene s;
        Material steel_box{{0.62, 0.68, 0.8}, 0.2, 0.85, 0.25, 14, {1, 1, 1}, false};
        Material gold{{1.0, 0.74, 0.22}, 0.16, 0.78, 1.0, 30, {1.0, 0.93, 0.65}, true};
        Material floor{{0.3, 0.4, 0.65}, 0.35, 0.6, 0.0, 1, {1, 1, 1}, false};
        Material shade{{0.02, 0.03, 0.08}, 1, 0, 0, 1, {1, 1, 1}, false};
        s.objects = {
            {rotated_z(make_box({-330, -60, 0}, {-200, 70, 130}), -28, {-265, 5, 0}), steel_box},
            {make_sphere({275, 0, 85}, 85, 64, 32), gold},
            {make_floor(-2000, -600, 2000, 3000, 0), floor},
            {scaled(make_sphere({-215, 50, 0.5}, 1, 32, 8), {105, 80, 0.001}, {-215, 50, 0.5}), shade},
            {scaled(make_sphere({325, 55, 0.5}, 1, 32, 8), {95, 65, 0.001}, {325, 55, 0.5}), shade},
        };
        s.lights = {{{-900, -500, 700}, {1, 1, 1}}, {{600, -400, 200}, {0.15, 0.15, 0.2}}};
        s.background_top = {0.03, 0.05, 0.14};
        s.background_bottom = {0.25, 0.36, 0.6};
        Camera cam;
        cam.eye = {0, -900, 340};
        cam.target = {0, 0, 80};
        cam.fov_deg = 36;
        Rendering shot = render_scene(s, cam, w, h, {2});

        constexpr std::uint8_t sky[] = {sky_top, sky_deep, sky_mid, sky_low};
        constexpr std::uint8_t box[] = {black, dark_grey, steel, steel_light, white};
        constexpr std::uint8_t ball[] = {black, gold_dark, gold_mid, gold_bright, gold_shine, white};
        constexpr std::uint8_t ground[] = {sky_top, sky_deep, sky_mid, sky_low};
        constexpr std::uint8_t blob[] = {sky_top, sky_deep};
        Canvas c = dither_parts(shot, cover_palette, {sky, box, ball, ground, blob, blob});
        // the sky's top rows in colour 9 alone, matching the row above the picture
        fill_rect(c, {0, 0}, {w - 1, 5}, sky_top);
        return c;
    }();
    return scene;
}

} // namespace

Picture make_cover(const Kit& kit) {
    constexpr int w = 640;
    Canvas c = cover_scene();
    const Title title{kit, gb2312("Zelvane三维动画制作教学"), 2};
    const Title level{kit, gb2312("初级篇"), 2};
    title.draw(c, (w - title.width()) / 2, 28, gold_bright, gold_shine);
    level.draw(c, (w - level.width()) / 2, 84, white, light_grey);
    return {"cover.dat", Format::bmp, c, cover_palette};
}

// The opening's picture: the cover's scene in the cover's colours, without its titles, which the
// opening writes over it once the scene has faded in.
Picture make_opening(const Kit&) {
    return {"play.dat", Format::bmp, cover_scene(), cover_palette};
}

} // namespace zelvane::pictures
