#include "font8x8.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvane {
namespace {

bool blank(const Glyph8x8& g) {
    for (auto row : g)
        if (row) return false;
    return true;
}

TEST(Font8x8, PrintableCharactersHaveInkAndBlanksHaveNone) {
    for (int c = 0x21; c < 0x7F; ++c)
        EXPECT_FALSE(blank(kFont8x8[c])) << std::string(1, static_cast<char>(c));
    for (int c = 0x80; c < 0xFF; ++c)
        EXPECT_FALSE(blank(kFont8x8[c])) << std::hex << c;
    EXPECT_TRUE(blank(kFont8x8[0x00]));
    EXPECT_TRUE(blank(kFont8x8[' ']));
    EXPECT_TRUE(blank(kFont8x8[0xFF])) << "the non-breaking space";
}

// The cell's rows are placed as the PC fonts have them: capitals from the top row with the
// bottom row free, descenders down to the bottom row.
TEST(Font8x8, GlyphsSitInTheCellAsOnAPc) {
    EXPECT_NE(kFont8x8['A'][0], 0);
    EXPECT_EQ(kFont8x8['A'][7], 0);
    EXPECT_NE(kFont8x8['g'][7], 0);
    EXPECT_EQ(kFont8x8['g'][0], 0);
    for (auto row : kFont8x8[0xDB])
        EXPECT_EQ(row, 0xFF) << "full block";
    for (auto row : kFont8x8[0xB3])
        EXPECT_EQ(row, kFont8x8[0xB3][0]) << "vertical box line is one column";
    int full_rows = 0;
    for (auto row : kFont8x8[0xC4])
        full_rows += row == 0xFF;
    EXPECT_EQ(full_rows, 1) << "horizontal box line";
    EXPECT_EQ(kFont8x8[0xC4][0], 0);
}

TEST(Font8x8, CodePage437OrderForTheHighHalf) {
    // 0xDC lower half block, 0xDF upper half block, 0xDD left half, 0xDE right half.
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(kFont8x8[0xDC][r], r < 4 ? 0x00 : 0xFF) << r;
        EXPECT_EQ(kFont8x8[0xDF][r], r < 4 ? 0xFF : 0x00) << r;
        EXPECT_EQ(kFont8x8[0xDD][r], 0xF0) << r;
        EXPECT_EQ(kFont8x8[0xDE][r], 0x0F) << r;
    }
}

} // namespace
} // namespace zelvane
