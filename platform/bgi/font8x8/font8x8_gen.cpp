// Draws the graphics library's 8x8 font from a TrueType PC font whose outlines are whole pixels
// at 8 pixels per em, and writes it as a C++ table of 256 glyphs in code page 437 order.
// Usage: font8x8_gen FONT.ttf OUTPUT.cpp
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace {

// The character each code of code page 437 shows, as Unicode; 0 for the blank code 0.
constexpr std::array<char32_t, 256> kCodePage437 = [] {
    std::array<char32_t, 256> map{};
    constexpr char32_t controls[32] = {0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                       0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                       0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                       0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    constexpr char32_t high[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
        0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
        0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
        0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
        0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
        0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
        0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
        0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
        0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
        0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
    for (int i = 0; i < 32; ++i)
        map[i] = controls[i];
    for (int i = 32; i < 127; ++i)
        map[i] = static_cast<char32_t>(i);
    map[127] = 0x2302;
    for (int i = 0; i < 128; ++i)
        map[128 + i] = high[i];
    return map;
}();

using Glyph = std::array<std::uint8_t, 8>;

struct LibraryDone {
    void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct FaceDone {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryDone>;
using Face = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceDone>;

// The glyph of one character in an 8x8 cell whose top row lies at the font's ascender; null
// when the font has no such character.  Pixels outside the cell are dropped.
std::optional<Glyph> draw(FT_Face face, char32_t ch) {
    Glyph glyph{};
    if (ch == 0) return glyph;
    FT_UInt index = FT_Get_Char_Index(face, ch);
    if (index == 0) return std::nullopt;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) return std::nullopt;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return std::nullopt;
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    for (unsigned r = 0; r < bitmap.rows; ++r) {
        const int y = ascender - slot->bitmap_top + static_cast<int>(r);
        if (y < 0 || y >= 8) continue;
        for (unsigned c = 0; c < bitmap.width; ++c) {
            const int x = slot->bitmap_left + static_cast<int>(c);
            if (x < 0 || x >= 8) continue;
            if ((bitmap.buffer[r * bitmap.pitch + c / 8] >> (7 - c % 8)) & 1) glyph[y] |= 0x80 >> x;
        }
    }
    return glyph;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "font8x8_gen: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return fail("usage: font8x8_gen FONT.ttf OUTPUT.cpp");
    const std::string source = argv[1], output = argv[2];

    FT_Library raw_library = nullptr;
    if (FT_Init_FreeType(&raw_library) != 0) return fail("FreeType does not start");
    Library library(raw_library);
    FT_Face raw_face = nullptr;
    if (FT_New_Face(library.get(), source.c_str(), 0, &raw_face) != 0) return fail("cannot open " + source);
    Face face(raw_face);
    if (FT_Set_Pixel_Sizes(face.get(), 0, 8) != 0) return fail(source + " has no 8-pixel size");

    // A font of the right kind advances 8 pixels and draws 'A' seven rows high.
    auto a = draw(face.get(), U'A');
    if (!a || (face->glyph->advance.x >> 6) != 8) return fail(source + " is not an 8x8 pixel font");

    std::array<Glyph, 256> font{};
    int missing = 0;
    for (int code = 0; code < 256; ++code) {
        if (auto glyph = draw(face.get(), kCodePage437[code]))
            font[code] = *glyph;
        else
            ++missing; // left blank
    }
    if (missing > 0)
        std::fprintf(stderr, "font8x8_gen: %d codes have no glyph in %s and stay blank\n", missing, source.c_str());

    std::ofstream out(output);
    out << "// Drawn by font8x8_gen from " << source.substr(source.find_last_of('/') + 1)
        << "; regenerated by the build.\n#include \"font8x8.h\"\n\nnamespace zelvane {\n\n"
        << "const std::array<Glyph8x8, 256> kFont8x8{{\n";
    char line[96];
    for (int code = 0; code < 256; ++code) {
        const Glyph& g = font[code];
        std::snprintf(line, sizeof line,
                      "    {0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X}, // %02X\n", g[0], g[1],
                      g[2], g[3], g[4], g[5], g[6], g[7], code);
        out << line;
    }
    out << "}};\n\n} // namespace zelvane\n";
    out.close();
    if (!out) {
        std::remove(output.c_str());
        return fail("cannot write " + output);
    }
    return 0;
}
