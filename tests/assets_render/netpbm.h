// Decoding pictures with netpbm, the independent reader the generated files are checked against.
#pragma once

#include "zelvane/render/image.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zelvane::testing {

// Runs a command and returns what it wrote on standard output; nullopt when it failed.
inline std::optional<std::vector<unsigned char>> run_output(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen((command + " 2>/dev/null").c_str(), "r"), pclose);
    if (!p) return std::nullopt;
    std::vector<unsigned char> out;
    unsigned char buf[65536];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p.get())) > 0;)
        out.insert(out.end(), buf, buf + n);
    if (pclose(p.release()) != 0) return std::nullopt;
    return out;
}

// A binary PPM (P6) or PGM (P5) image of maxval 255, as netpbm's converters write them.
inline std::optional<render::RgbImage> parse_pnm(std::span<const unsigned char> bytes) {
    std::size_t at = 0;
    auto skip_space = [&] {
        while (at < bytes.size()) {
            if (bytes[at] == '#')
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            else if (std::isspace(bytes[at]))
                ++at;
            else
                break;
        }
    };
    auto number = [&] {
        skip_space();
        long v = 0;
        while (at < bytes.size() && std::isdigit(bytes[at]))
            v = v * 10 + (bytes[at++] - '0');
        return v;
    };
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '6' && bytes[1] != '5')) return std::nullopt;
    const bool colour = bytes[1] == '6';
    at = 2;
    long w = number(), h = number(), maxval = number();
    ++at; // the single whitespace before the raster
    const std::size_t channels = colour ? 3 : 1;
    if (w <= 0 || h <= 0 || maxval != 255 || bytes.size() - at < static_cast<std::size_t>(w * h) * channels)
        return std::nullopt;
    render::RgbImage img(static_cast<int>(w), static_cast<int>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &bytes[at + (static_cast<std::size_t>(y) * w + x) * channels];
            img.at(x, y) = colour ? render::Rgb{p[0], p[1], p[2]} : render::Rgb{p[0], p[0], p[0]};
        }
    return img;
}

// The file as netpbm decodes it: bmptopnm for BMP, pcxtoppm for PCX.
inline std::optional<render::RgbImage> netpbm_decode(const std::string& tool, const std::string& path) {
    auto out = run_output(tool + " '" + path + "'");
    if (!out) return std::nullopt;
    return parse_pnm(*out);
}

// Each decoded pixel's palette index (the palette's colours must be distinct); -1 where the
// colour is none of the palette's.
inline std::vector<int> to_indices(const render::RgbImage& img, std::span<const render::Rgb> palette) {
    std::vector<int> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            int found = -1;
            for (std::size_t i = 0; i < palette.size() && found < 0; ++i)
                if (palette[i] == img.at(x, y)) found = static_cast<int>(i);
            out.push_back(found);
        }
    return out;
}

inline std::vector<int> indices_of(const render::Canvas& c) {
    return {c.pixels().begin(), c.pixels().end()};
}

} // namespace zelvane::testing
