// What every toolkit test stands on: a headless machine with the graphics started, a fresh
// temporary directory as the current one (the toolkit opens its files by bare name), a small
// font file with recognisable glyphs, and ways to look at video memory.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "zelvane/test/temp_dir.h"
#include <memory>

namespace fixture {

// The colour index at (x, y) in video memory.
std::uint8_t pixel(int x, int y);

// Attribute-palette register i (a DAC index) and DAC register i (6-bit red, green, blue).
int palette_register(int i);
std::array<int, 3> dac_register(int i);

// The smallest rectangle holding every pixel of `color` (nullopt when there is none).
struct Box {
    int left, top, right, bottom;
    bool operator==(const Box&) const = default;
};
std::optional<Box> bounds_of(int color);
// True when every pixel of the rectangle has `color`.
bool all_pixels(int left, int top, int right, int bottom, int color);

// The pixels of one colour inside a rectangle, and the same set moved down and right.
using PixelSet = std::set<std::pair<int, int>>;
PixelSet pixels_of(int color, int left, int top, int right, int bottom);
PixelSet shifted(const PixelSet& set, int by);

void write_file(const std::string& name, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> read_file(const std::string& name);

// A font of `records` 32-byte records.  Every glyph has a full top and bottom row, its record
// number in row 1 (bit 15 leftmost) and a diagonal in rows 2-14 (pixel r of row r), so that a
// drawn cell tells which record it came from and that it is the right way up and round.
void write_font(const std::string& name, int records);
constexpr int full_font_records = 94 * 94;
// The record drawn in `color` with its top-left corner at (x, y), if a whole fixture glyph is there.
std::optional<int> glyph_at(int x, int y, int color);
inline int record_of(unsigned char b0, unsigned char b1) {
    return (b0 - 0xA1) * 94 + (b1 - 0xA1);
}

// Runs a command line through the shell (for the netpbm tools); true when it exits with 0.
bool run(const std::string& command);

// A binary PPM of 8-bit samples, row by row.
struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};
struct Ppm {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
void write_ppm(const std::string& name, const Ppm& image);
std::optional<Ppm> read_ppm(const std::string& name);
// A picture in 16 distinct colours with runs and single pixels, for the netpbm round trips.
Ppm sixteen_colour_picture(int width, int height);

} // namespace fixture

// A started graphics screen in a fresh temporary directory.
class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<zelvane::test::TempDir> temp_;
    std::filesystem::path dir_;
    std::filesystem::path previous_dir_;
};

// The same with the full fixture font written as "hzk16" and opened by Openlib.
class TextScreenTest : public ScreenTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};
