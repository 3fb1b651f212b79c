// True colour to palette indices: nearest colour, ordered dithering between colour pairs, and a
// median-cut palette.
#include "zelvane/render/dither.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <unordered_map>

namespace zelvane::render {

namespace {

// Distance weighted towards green, as the eye judges brightness.
double distance2(double r0, double g0, double b0, double r1, double g1, double b1) {
    double dr = r0 - r1, dg = g0 - g1, db = b0 - b1;
    return 0.30 * dr * dr + 0.59 * dg * dg + 0.11 * db * db;
}

// The 8x8 Bayer threshold map, values 0..63.
constexpr std::array<std::array<int, 8>, 8> bayer{{{0, 32, 8, 40, 2, 34, 10, 42},
                                                   {48, 16, 56, 24, 50, 18, 58, 26},
                                                   {12, 44, 4, 36, 14, 46, 6, 38},
                                                   {60, 28, 52, 20, 62, 30, 54, 22},
                                                   {3, 35, 11, 43, 1, 33, 9, 41},
                                                   {51, 19, 59, 27, 49, 17, 57, 25},
                                                   {15, 47, 7, 39, 13, 45, 5, 37},
                                                   {63, 31, 55, 23, 61, 29, 53, 21}}};

struct Mix {
    std::uint8_t first, second;
    int share; // how many of 64 threshold levels take the second colour
};

// The pair of choices (and the share of the second) whose mixture is closest to c. Mixing two
// far-apart colours is penalised a little, so a grey comes from two greys, not black and white.
Mix best_mix(Rgb c, std::span<const Rgb> palette, std::span<const std::uint8_t> choices) {
    Mix best{choices[0], choices[0], 0};
    double best_error = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < choices.size(); ++i)
        for (std::size_t j = i; j < choices.size(); ++j) {
            const Rgb& a = palette[choices[i]];
            const Rgb& b = palette[choices[j]];
            double dr = b.r - a.r, dg = b.g - a.g, db = b.b - a.b;
            double span2 = 0.30 * dr * dr + 0.59 * dg * dg + 0.11 * db * db;
            int share = 0;
            if (span2 > 0) {
                double t = (0.30 * (c.r - a.r) * dr + 0.59 * (c.g - a.g) * dg + 0.11 * (c.b - a.b) * db) / span2;
                share = static_cast<int>(std::clamp(t, 0.0, 1.0) * 64 + 0.5);
            }
            double t = share / 64.0;
            double error =
                distance2(c.r, c.g, c.b, a.r + dr * t, a.g + dg * t, a.b + db * t) + 0.1 * span2 * t * (1 - t);
            if (error < best_error) {
                best_error = error;
                best = {choices[i], choices[j], share};
            }
        }
    return best;
}

} // namespace

std::uint8_t nearest_index(Rgb c, std::span<const Rgb> palette) {
    if (palette.empty()) throw std::invalid_argument("nearest colour of an empty palette");
    std::size_t best = 0;
    double best_d = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        double dr = c.r - palette[i].r, dg = c.g - palette[i].g, db = c.b - palette[i].b;
        double d = dr * dr + dg * dg + db * db;
        if (d < best_d) best_d = d, best = i;
    }
    return static_cast<std::uint8_t>(best);
}

Canvas map_nearest(const RgbImage& image, std::span<const Rgb> palette) {
    if (palette.size() > 256) throw std::invalid_argument("a canvas holds at most 256 colours");
    Canvas out(image.width(), image.height());
    std::unordered_map<std::uint32_t, std::uint8_t> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            Rgb c = image.at(x, y);
            std::uint32_t key = (c.r << 16) | (c.g << 8) | c.b;
            auto it = seen.find(key);
            if (it == seen.end()) it = seen.emplace(key, nearest_index(c, palette)).first;
            out.set(x, y, it->second);
        }
    return out;
}

Canvas dither(const RgbImage& image, std::span<const Rgb> palette, std::span<const std::uint8_t> choices) {
    std::vector<std::uint8_t> all;
    if (choices.empty()) {
        all.resize(std::min<std::size_t>(palette.size(), 256));
        std::iota(all.begin(), all.end(), std::uint8_t{0});
        choices = all;
    }
    if (choices.empty()) throw std::invalid_argument("dithering to an empty palette");
    for (std::uint8_t i : choices)
        if (i >= palette.size()) throw std::invalid_argument("dithering to a colour the palette lacks");
    Canvas out(image.width(), image.height());
    std::unordered_map<std::uint32_t, Mix> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            Rgb c = image.at(x, y);
            std::uint32_t key = (c.r << 16) | (c.g << 8) | c.b;
            auto it = seen.find(key);
            if (it == seen.end()) it = seen.emplace(key, best_mix(c, palette, choices)).first;
            const Mix& m = it->second;
            out.set(x, y, bayer[y & 7][x & 7] < m.share ? m.second : m.first);
        }
    return out;
}

std::vector<Rgb> median_cut(std::span<const Rgb> samples, std::size_t count) {
    std::vector<Rgb> palette;
    if (samples.empty() || count == 0) return palette;
    std::vector<Rgb> pool(samples.begin(), samples.end());
    struct Box {
        std::size_t begin, end;
    };
    auto channel = [](const Rgb& c, int k) { return k == 0 ? c.r : k == 1 ? c.g : c.b; };
    auto widest = [&](const Box& b, int& axis) {
        int best = -1;
        axis = 0;
        for (int k = 0; k < 3; ++k) {
            int lo = 255, hi = 0;
            for (std::size_t i = b.begin; i < b.end; ++i) {
                lo = std::min<int>(lo, channel(pool[i], k));
                hi = std::max<int>(hi, channel(pool[i], k));
            }
            if (hi - lo > best) best = hi - lo, axis = k;
        }
        return best;
    };
    std::vector<Box> boxes{{0, pool.size()}};
    while (boxes.size() < count) {
        // split the box with the widest spread that still holds two distinct colours
        std::size_t pick = boxes.size();
        int pick_axis = 0, pick_spread = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            int axis = 0;
            int spread = boxes[i].end - boxes[i].begin > 1 ? widest(boxes[i], axis) : 0;
            if (spread > pick_spread) pick = i, pick_axis = axis, pick_spread = spread;
        }
        if (pick == boxes.size()) break;
        Box b = boxes[pick];
        auto first = pool.begin() + static_cast<std::ptrdiff_t>(b.begin);
        auto last = pool.begin() + static_cast<std::ptrdiff_t>(b.end);
        std::stable_sort(first, last,
                         [&](const Rgb& p, const Rgb& q) { return channel(p, pick_axis) < channel(q, pick_axis); });
        std::size_t mid = b.begin + (b.end - b.begin) / 2;
        // never split between equal values: move the cut to where the channel changes
        std::uint8_t v = channel(pool[mid], pick_axis);
        std::size_t cut = mid;
        while (cut > b.begin && channel(pool[cut - 1], pick_axis) == v)
            --cut;
        if (cut == b.begin) {
            cut = mid;
            while (cut < b.end && channel(pool[cut], pick_axis) == v)
                ++cut;
        }
        boxes[pick] = {b.begin, cut};
        boxes.push_back({cut, b.end});
    }
    for (const Box& b : boxes) {
        double r = 0, g = 0, bl = 0, n = static_cast<double>(b.end - b.begin);
        for (std::size_t i = b.begin; i < b.end; ++i)
            r += pool[i].r, g += pool[i].g, bl += pool[i].b;
        palette.push_back({static_cast<std::uint8_t>(r / n + 0.5), static_cast<std::uint8_t>(g / n + 0.5),
                           static_cast<std::uint8_t>(bl / n + 0.5)});
    }
    return palette;
}

} // namespace zelvane::render
