// Text on canvases: hzk16 records and their placement, and the 8x8 console font.
#include "zelvane/render/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "zelvane/test/case_name.h"

using namespace zelvane::render;

namespace {

// A font whose record n has its top-left pixel set and byte 31 (bottom-right) holding n & 0xFF,
// so every glyph shows where it came from.
Hzk16 numbered_font(std::size_t records = 94 * 94) {
    std::vector<std::uint8_t> bytes(records * 32, 0);
    for (std::size_t n = 0; n < records; ++n) {
        bytes[n * 32] = 0x80;
        bytes[n * 32 + 31] = static_cast<std::uint8_t>(n & 0xFF);
    }
    return Hzk16(std::move(bytes));
}

struct Record {
    const char* name;
    std::uint8_t b0, b1;
    std::size_t record;
};
void PrintTo(const Record& r, std::ostream* os) {
    *os << r.name;
}

class Records : public ::testing::TestWithParam<Record> {};

TEST_P(Records, CodeFindsItsRecord) {
    const auto& r = GetParam();
    Glyph16 g = numbered_font().glyph(r.b0, r.b1);
    EXPECT_EQ(g[0], 0x80);
    EXPECT_EQ(g[31], r.record & 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Codes, Records,
                         ::testing::Values(Record{"IdeographicSpace", 0xA1, 0xA1, 0},
                                           Record{"FirstHanzi", 0xB0, 0xA1, 15 * 94},
                                           Record{"FullWidthA", 0xA3, 0xC1, 2 * 94 + 32},
                                           Record{"LastCell", 0xFE, 0xFE, 94 * 94 - 1}),
                         zelvane::test::case_name);

TEST(Hzk16, CodeBeyondTheFileIsBlank) {
    Glyph16 g = numbered_font(100).glyph(0xB0, 0xA1);
    EXPECT_EQ(g, Glyph16{});
}

int ink(const Canvas& c) {
    int n = 0;
    for (std::uint8_t v : c.pixels())
        n += v != 0;
    return n;
}

TEST(DrawHz, GlyphsAdvanceSeventeenPixelsAndScaleAsBlocks) {
    Hzk16 font = numbered_font();
    Canvas c(80, 40);
    draw_hz(c, font, 3, 4, "\xB0\xA1\xB0\xA2", 12);
    EXPECT_EQ(c.at(3, 4), 12);      // first glyph's top-left pixel
    EXPECT_EQ(c.at(3 + 17, 4), 12); // the second one 17 pixels on
    EXPECT_EQ(ink(c), 2 + 2 + 3);   // top-left pixels and the bits of bytes 31 (0x82, 0x83)
    EXPECT_EQ(hz_width("\xB0\xA1\xB0\xA2"), 33);

    Canvas big(80, 40);
    draw_hz(big, font, 0, 0, "\xB0\xA1\xB0\xA1", 5, 2);
    EXPECT_EQ(big.at(1, 1), 5);
    EXPECT_EQ(big.at(2, 0), 0);
    EXPECT_EQ(big.at(34, 0), 5); // 17 * 2 further
    EXPECT_EQ(hz_width("\xB0\xA1\xB0\xA1", 2), 66);
}

TEST(DrawHz, LatinBytesTakeTheirFullWidthGlyphsAndSpaceIsAnEmptyCell) {
    Hzk16 font = numbered_font();
    Canvas latin(40, 20), full(40, 20);
    draw_hz(latin, font, 0, 0, "A B", 1);
    draw_hz(full, font, 0, 0, "\xA3\xC1\xA1\xA1\xA3\xC2", 1);
    EXPECT_TRUE(std::equal(latin.pixels().begin(), latin.pixels().end(), full.pixels().begin()));
    EXPECT_EQ(hz_width("A B"), hz_width("\xA3\xC1\xA1\xA1\xA3\xC2"));
}

std::string psf_fixture(std::uint8_t height) {
    std::string path =
        (std::filesystem::temp_directory_path() / ("zelvane-font-" + std::to_string(height) + ".psf")).string();
    std::ofstream out(path, std::ios::binary);
    const char header[4] = {0x36, 0x04, 0, static_cast<char>(height)};
    out.write(header, 4);
    for (int ch = 0; ch < 256; ++ch)
        for (int r = 0; r < height; ++r)
            out.put(static_cast<char>(ch == 'L' ? (r == 7 ? 0xFF : 0x80) : 0));
    return path;
}

TEST(Font8x8, ReadsAPsfFontAndDrawsItsSetBits) {
    std::string error;
    auto font = Font8x8::load_psf(psf_fixture(8), error);
    ASSERT_TRUE(font) << error;
    Canvas c(24, 8);
    draw_text8(c, *font, 8, 0, "L", 9);
    EXPECT_EQ(c.at(8, 0), 9);
    EXPECT_EQ(c.at(15, 7), 9);
    EXPECT_EQ(c.at(9, 0), 0);
    EXPECT_EQ(ink(c), 7 + 8);
}

TEST(Font8x8, RefusesFontsItCannotUse) {
    std::string error;
    EXPECT_FALSE(Font8x8::load_psf(psf_fixture(16), error));
    EXPECT_NE(error.find("16"), std::string::npos);
    EXPECT_FALSE(Font8x8::load_psf("/nonexistent/font.psf", error));
}

} // namespace
