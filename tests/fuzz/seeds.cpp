// Makes the fuzz seeds that are not data files as they stand:
//   fuzz_seeds fli IN OUT FRAMES [ring]   the animation cut down to its first FRAMES frames;
//                                  with "ring", followed by a ring frame that puts the first
//                                  picture back with a colour chunk and a raw (COPY) picture
//   fuzz_seeds text FONT DIR       texts in the text targets' layout, each with a slice of FONT
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text_input.h"
#include "zelvane/fli_decoder.h"
#include "zelvane/little_endian.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

bool read_all(const std::string& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

bool write_all(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int cut_animation(const std::string& in, const std::string& out, int frames, bool ring) {
    Bytes file;
    if (!read_all(in, file) || file.size() < 128 || file[4] != 0x11 || file[5] != 0xAF) {
        std::fprintf(stderr, "fuzz_seeds: %s is no animation\n", in.c_str());
        return 1;
    }
    std::size_t end = 128;
    int kept = 0;
    while (kept < frames && end + 16 <= file.size()) {
        const std::uint32_t size = zelvane::le32(file, end);
        if (size < 16 || size > file.size() - end) break;
        end += size;
        ++kept;
    }
    if (kept == 0) {
        std::fprintf(stderr, "fuzz_seeds: %s has no whole frame\n", in.c_str());
        return 1;
    }
    Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(end));
    if (ring) {
        // the first picture and its colours as the decoder sees them, then the ring frame
        zelvane::fli::Animation animation;
        auto picture = std::make_unique<zelvane::fli::Picture>();
        if (zelvane::fli::Animation::open(cut, animation) != zelvane::fli::Error::None ||
            zelvane::fli::decode_frame(animation.frames()[0].chunks, animation.frames()[0].chunk_count, *picture) !=
                zelvane::fli::Error::None) {
            std::fprintf(stderr, "fuzz_seeds: the first frame of %s does not decode\n", in.c_str());
            return 1;
        }
        Bytes colours(6 + 4, 0);
        zelvane::set_le32(colours, 0, 6 + 4 + 768);
        zelvane::set_le16(colours, 4, 11);
        zelvane::set_le16(colours, 6, 1); // one packet: no skip, all 256 registers
        colours.insert(colours.end(), picture->dac.begin(), picture->dac.end());
        Bytes copy(6, 0);
        zelvane::set_le32(copy, 0, 6 + zelvane::fli::kPixels);
        zelvane::set_le16(copy, 4, 16);
        copy.insert(copy.end(), picture->pixels.begin(), picture->pixels.end());
        Bytes frame(16, 0);
        zelvane::set_le32(frame, 0, static_cast<std::uint32_t>(16 + colours.size() + copy.size()));
        zelvane::set_le16(frame, 4, 0xF1FA);
        zelvane::set_le16(frame, 6, 2);
        frame.insert(frame.end(), colours.begin(), colours.end());
        frame.insert(frame.end(), copy.begin(), copy.end());
        cut.insert(cut.end(), frame.begin(), frame.end());
    }
    zelvane::set_le32(cut, 0, static_cast<std::uint32_t>(cut.size()));
    zelvane::set_le16(cut, 6, static_cast<std::uint16_t>(kept));
    return write_all(out, cut) ? 0 : 1;
}

struct TextSeed {
    const char* name;
    std::uint8_t flags;
    int x, y, colour;
    std::string_view text;
    int font_rows; // rows of 94 glyphs taken from the start of the font
};

// x and y are screen positions; the layout stores them 64 pixels on (see text_input.h)
constexpr TextSeed text_seeds[] = {
    {"latin-title", 0, 20, 8, 15, "Zelvane\xA3\xAD\xA3\xAD", 3},
    {"full-width-latches", 1, 270, 200, 0, "\xA3\xB3\xA3\xC4\xA3\xD3\xA1\xA1\xA3\xD4\xA3\xCF\xA3\xD0", 3},
    {"chinese", 0, 100, 300, 4, "\xB0\xA1\xB0\xAE\xB0\xB2", 16},
    {"mixed-lone-lead", 1, 8, 460, 1, "3d.FLI \xB0\xA1\xB0", 3},
    {"far-corner", 1, 630, 466, 14, "\xA3\xDA\xA3\xE5", 3},
};

int write_texts(const std::string& font_path, const std::string& dir) {
    Bytes font;
    if (!read_all(font_path, font)) {
        std::fprintf(stderr, "fuzz_seeds: cannot read %s\n", font_path.c_str());
        return 1;
    }
    for (const TextSeed& seed : text_seeds) {
        const auto x = static_cast<std::uint16_t>(seed.x + 64);
        const auto y = static_cast<std::uint16_t>(seed.y + 64);
        Bytes bytes{seed.flags,
                    static_cast<std::uint8_t>(x),
                    static_cast<std::uint8_t>(x >> 8),
                    static_cast<std::uint8_t>(y),
                    static_cast<std::uint8_t>(y >> 8),
                    static_cast<std::uint8_t>(seed.colour)};
        static_assert(fuzz::kTextSettings == 6);
        bytes.insert(bytes.end(), seed.text.begin(), seed.text.end());
        bytes.push_back(0);
        const std::size_t slice = std::min(font.size(), static_cast<std::size_t>(seed.font_rows) * 94 * 32);
        bytes.insert(bytes.end(), font.begin(), font.begin() + static_cast<std::ptrdiff_t>(slice));
        if (!write_all(dir + "/" + seed.name, bytes)) return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "fli" && (argc == 5 || (argc == 6 && std::string_view(argv[5]) == "ring")))
        return cut_animation(argv[2], argv[3], std::atoi(argv[4]), argc == 6);
    if (mode == "text" && argc == 4) return write_texts(argv[2], argv[3]);
    std::fprintf(stderr, "usage: fuzz_seeds fli IN OUT FRAMES [ring] | fuzz_seeds text FONT DIR\n");
    return 2;
}
