// Text on canvases: Chinese glyphs from an hzk16 file and Latin ones from a PSF console font.
#include "zelvane/render/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <zlib.h>

namespace zelvane::render {

// Loads two kinds of bitmap font and draws strings with them on a canvas, leaving unlit pixels as
// they were. One walk over the bytes splits Chinese text into cells; drawing and measuring both
// use it, so the measured width matches what is drawn. Glyph rows have their leftmost pixel in the
// top bit. A loader that fails returns no font and sets the error text.
std::optional<Hzk16> Hzk16::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 32) {
        error = path + ": too short for a font of 32-byte records";
        return std::nullopt;
    }
    return Hzk16(std::move(bytes));
}

Hzk16::Hzk16(std::vector<std::uint8_t> records) : records_(std::move(records)) {}

Glyph16 Hzk16::glyph(std::uint8_t b0, std::uint8_t b1) const {
    Glyph16 g{};
    // Records run in rows of 94 by GB2312 code: bytes B0 A1 give 15 * 94 + 0 = 1410, at offset
    // 45120. A code past the end of the font keeps the blank glyph.
    std::size_t record = static_cast<std::size_t>((b0 - 0xA1) & 0x7F) * 94 + ((b1 - 0xA1) & 0x7F);
    std::size_t offset = record * 32;
    if (offset + 32 <= records_.size())
        std::copy_n(records_.begin() + static_cast<std::ptrdiff_t>(offset), 32, g.begin());
    return g;
}

namespace {

// Byte 2 * r holds columns 0 to 7 of row r and the next byte columns 8 to 15; a set bit becomes a
// square of scale by scale pixels.
void draw_glyph(Canvas& canvas, const Glyph16& g, int x, int y, std::uint8_t colour, int scale) {
    for (int r = 0; r < 16; ++r)
        for (int col = 0; col < 16; ++col)
            if (g[static_cast<std::size_t>(2 * r + col / 8)] & (0x80 >> (col % 8)))
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        canvas.set(x + col * scale + dx, y + r * scale + dy, colour);
}

// Walks a GB2312 text as the programs' text routine does: each step one cell and its glyph
// code (0 for a byte that draws nothing).
template <class F> void for_each_cell(std::string_view text, F&& f) {
    for (std::size_t i = 0; i < text.size();) {
        auto b0 = static_cast<std::uint8_t>(text[i]);
        // A high byte at the very end has no partner and falls through to the last branch, taking
        // up an empty cell.
        if (b0 >= 0xA1 && i + 1 < text.size()) {
            f(b0, static_cast<std::uint8_t>(text[i + 1]));
            i += 2;
        } else if (b0 == 0x20) {
            f(0xA1, 0xA1);
            ++i;
        } else if (b0 >= 0x21 && b0 <= 0x7E) {
            // ASCII is mapped to its full-width form in row A3: 'A', 0x41, becomes A3 C1.
            f(0xA3, static_cast<std::uint8_t>(b0 + 0x80));
            ++i;
        } else {
            f(0, 0);
            ++i;
        }
    }
}

} // namespace

void draw_hz(Canvas& canvas, const Hzk16& font, int x, int y, std::string_view text, std::uint8_t colour, int scale) {
    for_each_cell(text, [&](std::uint8_t b0, std::uint8_t b1) {
        if (b0 != 0) draw_glyph(canvas, font.glyph(b0, b1), x, y, colour, scale);
        // Empty cells advance too; 17 is 16 columns and one of space.
        x += 17 * scale;
    });
}

int hz_width(std::string_view text, int scale) {
    int cells = 0;
    for_each_cell(text, [&](std::uint8_t, std::uint8_t) { ++cells; });
    // No gap follows the last cell: 2 cells at scale 2 are (34 - 1) * 2 = 66 pixels wide.
    return cells == 0 ? 0 : (17 * cells - 1) * scale;
}

std::optional<Font8x8> Font8x8::load_psf(const std::string& path, std::string& error) {
    // gzread passes uncompressed files through unchanged
    std::unique_ptr<gzFile_s, int (*)(gzFile)> in(gzopen(path.c_str(), "rb"), gzclose);
    if (!in) {
        error = path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::uint8_t header[4];
    if (gzread(in.get(), header, 4) != 4 || header[0] != 0x36 || header[1] != 0x04) {
        error = path + ": not a PSF console font";
        return std::nullopt;
    }
    if (header[3] != 8) {
        error = path + ": glyphs are " + std::to_string(header[3]) + " rows high, not 8";
        return std::nullopt;
    }
    std::array<std::array<std::uint8_t, 8>, 256> glyphs{};
    // Takes the first 256 glyphs; whatever follows them is left unread.
    for (auto& g : glyphs)
        if (gzread(in.get(), g.data(), 8) != 8) {
            error = path + ": fewer than 256 glyphs";
            return std::nullopt;
        }
    return Font8x8(glyphs);
}

void draw_text8(Canvas& canvas, const Font8x8& font, int x, int y, std::string_view text, std::uint8_t colour) {
    for (char ch : text) {
        const auto& g = font.glyph(static_cast<std::uint8_t>(ch));
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (g[static_cast<std::size_t>(r)] & (0x80 >> c)) canvas.set(x + c, y + r, colour);
        x += 8;
    }
}

} // namespace zelvane::render
