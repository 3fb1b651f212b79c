// Every picture the lessons show, drawn from one small scene description each.
#pragma once

#include "zelvane/render.h"

#include <optional>
#include <string>
#include <vector>

namespace zelvane::pictures {

using namespace zelvane::render;

// The two fonts every picture may write with.
struct Kit {
    Hzk16 hz;
    Font8x8 latin;
    static std::optional<Kit> load(const std::string& hzk16_path, const std::string& psf_path, std::string& error);
};

enum class Format { bmp, pcx };

struct Picture {
    std::string file;
    Format format;
    Canvas canvas;
    Palette16 palette;
};

// The pictures in a fixed order: the cover, the demonstration's slides, the exit icon, the PCX
// pictures, then the first lesson's pictures of the editor and the opening's scene.
std::vector<Picture> make_pictures(const Kit& kit);

// The bytes of a picture's file.
std::vector<std::uint8_t> encode(const Picture& picture);

// One picture each.
Picture make_cover(const Kit& kit);
Picture make_exit_icon(const Kit& kit);
Picture make_rabbit(const Kit& kit);
Picture make_top_view(const Kit& kit);
Picture make_side_panel(const Kit& kit);
Picture make_result(const Kit& kit);
std::vector<Picture> make_slides(const Kit& kit);
std::vector<Picture> make_editor_tour(const Kit& kit);
Picture make_opening(const Kit& kit);

} // namespace zelvane::pictures

namespace zelvane::pictures {

// GB2312 bytes of a UTF-8 text (the sources keep Chinese readable; the pictures need GB2312).
// Throws std::invalid_argument for a character GB2312 lacks.
std::string gb2312(std::string_view utf8);

} // namespace zelvane::pictures
