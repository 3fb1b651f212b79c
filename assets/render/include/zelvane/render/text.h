// Text on an indexed canvas: 16x16 Chinese glyphs from an hzk16 file (GB2312 records of 32
// bytes) and 8x8 Latin glyphs from a PC console font (PSF, optionally gzip-compressed).
#pragma once

#include "zelvane/render/image.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::render {

using Glyph16 = std::array<std::uint8_t, 32>; // 16 rows of 2 bytes, most significant bit leftmost

class Hzk16 {
  public:
    // The whole file; error names the file and what went wrong.
    static std::optional<Hzk16> load(const std::string& path, std::string& error);
    explicit Hzk16(std::vector<std::uint8_t> records);

    // The record of a two-byte code; blank for a code outside the file.
    Glyph16 glyph(std::uint8_t b0, std::uint8_t b1) const;

  private:
    std::vector<std::uint8_t> records_;
};

// Draws a GB2312 text with its top-left at (x, y), each glyph scale times enlarged, the pen
// advancing 17 * scale pixels. A byte from 0x21 to 0x7E is drawn as its full-width form and a
// space as the ideographic space, as the programs' own text routine does.
void draw_hz(Canvas& canvas, const Hzk16& font, int x, int y, std::string_view text, std::uint8_t colour,
             int scale = 1);
int hz_width(std::string_view text, int scale = 1);

class Font8x8 {
  public:
    static std::optional<Font8x8> load_psf(const std::string& path, std::string& error);
    explicit Font8x8(std::array<std::array<std::uint8_t, 8>, 256> glyphs) : glyphs_(glyphs) {}
    const std::array<std::uint8_t, 8>& glyph(std::uint8_t c) const { return glyphs_[c]; }

  private:
    std::array<std::array<std::uint8_t, 8>, 256> glyphs_;
};

// Single-byte text in 8x8 cells advancing 8 pixels; only set bits are drawn.
void draw_text8(Canvas& canvas, const Font8x8& font, int x, int y, std::string_view text, std::uint8_t colour);
inline int text8_width(std::string_view text) {
    return static_cast<int>(text.size()) * 8;
}

} // namespace zelvane::render
