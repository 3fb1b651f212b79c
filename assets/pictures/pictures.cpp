// The list of all pictures and how each is written.
#include "pictures.h"

namespace zelvane::pictures {

std::optional<Kit> Kit::load(const std::string& hzk16_path, const std::string& psf_path, std::string& error) {
    auto hz = Hzk16::load(hzk16_path, error);
    if (!hz) return std::nullopt;
    auto latin = Font8x8::load_psf(psf_path, error);
    if (!latin) return std::nullopt;
    return Kit{std::move(*hz), *latin};
}

std::vector<Picture> make_pictures(const Kit& kit) {
    std::vector<Picture> all;
    all.push_back(make_cover(kit));
    for (Picture& p : make_slides(kit))
        all.push_back(std::move(p));
    all.push_back(make_exit_icon(kit));
    all.push_back(make_rabbit(kit));
    all.push_back(make_top_view(kit));
    all.push_back(make_side_panel(kit));
    all.push_back(make_result(kit));
    for (Picture& p : make_editor_tour(kit))
        all.push_back(std::move(p));
    all.push_back(make_opening(kit));
    return all;
}

std::vector<std::uint8_t> encode(const Picture& picture) {
    return picture.format == Format::bmp ? encode_bmp4(picture.canvas, picture.palette)
                                         : encode_pcx4(picture.canvas, picture.palette);
}

} // namespace zelvane::pictures
