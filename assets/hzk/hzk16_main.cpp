// Builds the Chinese font file "hzk16": 94 x 94 records of 32 bytes, one per GB2312 code
// position, each 16 rows of 2 bytes with the leftmost pixel in the most significant bit. Glyphs
// come from a 16-pixel bitmap font keyed by GB2312 (read through FreeType); a position that
// GB2312 leaves undefined stays blank.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int cells = 94;
constexpr std::size_t record_bytes = 32;

// Whether the two-byte code is a GB2312 character (the C library's converter knows the set).
class Gb2312Set {
  public:
    Gb2312Set() : cd_(iconv_open("UTF-8", "GB2312")) {}
    ~Gb2312Set() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Gb2312Set(const Gb2312Set&) = delete;
    Gb2312Set& operator=(const Gb2312Set&) = delete;
    bool usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    bool defined(std::uint8_t b0, std::uint8_t b1) {
        char in[2] = {static_cast<char>(b0), static_cast<char>(b1)};
        char out[8];
        char* ip = in;
        char* op = out;
        std::size_t il = 2, ol = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return iconv(cd_, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && il == 0;
    }

  private:
    iconv_t cd_;
};

struct Library {
    FT_Library lib = nullptr;
    ~Library() {
        if (lib) FT_Done_FreeType(lib);
    }
};
struct Face {
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
    }
};

// The glyph of the font's code (the GB2312 code without its high bits, as the X fonts number
// them) drawn into a 16x16 record: the cell's top row is the font's ascent above the baseline.
std::optional<std::array<std::uint8_t, record_bytes>> render_glyph(FT_Face face, unsigned code) {
    FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) return std::nullopt;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0) return std::nullopt;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    std::array<std::uint8_t, record_bytes> rec{};
    for (unsigned r = 0; r < bm.rows; ++r) {
        int y = ascent - slot->bitmap_top + static_cast<int>(r);
        if (y < 0 || y >= 16) continue;
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
        for (unsigned c = 0; c < bm.width; ++c) {
            int x = slot->bitmap_left + static_cast<int>(c);
            if (x < 0 || x >= 16 || !(src[c / 8] & (0x80 >> (c % 8)))) continue;
            rec[static_cast<std::size_t>(2 * y + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    return rec;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FONT.pcf[.gz] OUTPUT\n", argv[0]);
        return 2;
    }
    Library lib;
    if (FT_Init_FreeType(&lib.lib) != 0) {
        std::fprintf(stderr, "hzk16: FreeType does not start\n");
        return 1;
    }
    Face face;
    if (FT_New_Face(lib.lib, argv[1], 0, &face.face) != 0) {
        std::fprintf(stderr, "hzk16: %s is not a font FreeType can read\n", argv[1]);
        return 1;
    }
    // the X font's one charmap numbers glyphs by their code without the high bits; FreeType
    // leaves it unselected because its encoding has no name
    if (face.face->num_charmaps < 1 || FT_Set_Charmap(face.face, face.face->charmaps[0]) != 0) {
        std::fprintf(stderr, "hzk16: %s has no character map\n", argv[1]);
        return 1;
    }
    if (face.face->num_fixed_sizes < 1 || FT_Select_Size(face.face, 0) != 0 ||
        face.face->available_sizes[0].height != 16) {
        std::fprintf(stderr, "hzk16: %s is not a 16-pixel bitmap font\n", argv[1]);
        return 1;
    }
    Gb2312Set gb;
    if (!gb.usable()) {
        std::fprintf(stderr, "hzk16: the C library has no GB2312 converter\n");
        return 1;
    }

    std::vector<std::uint8_t> out(cells * cells * record_bytes, 0);
    int defined = 0, missing = 0;
    for (int row = 0; row < cells; ++row)
        for (int cell = 0; cell < cells; ++cell) {
            auto b0 = static_cast<std::uint8_t>(0xA1 + row), b1 = static_cast<std::uint8_t>(0xA1 + cell);
            if (!gb.defined(b0, b1)) continue;
            ++defined;
            auto glyph = render_glyph(face.face, static_cast<unsigned>((b0 & 0x7F) << 8 | (b1 & 0x7F)));
            if (!glyph) {
                ++missing;
                continue;
            }
            std::memcpy(out.data() + static_cast<std::size_t>(row * cells + cell) * record_bytes, glyph->data(),
                        record_bytes);
        }
    if (missing != 0) {
        std::fprintf(stderr, "hzk16: %s lacks %d of the %d GB2312 characters\n", argv[1], missing, defined);
        return 1;
    }

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(argv[2], "wb"), std::fclose);
    if (!f || std::fwrite(out.data(), 1, out.size(), f.get()) != out.size() || std::fclose(f.release()) != 0) {
        std::fprintf(stderr, "hzk16: cannot write %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    return 0;
}
