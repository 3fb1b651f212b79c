/*
 * Draws strings in the 8 by 8 font and compares the lit pixels with rectangles or with the glyph
 * rows of kFont8x8. The full block, 0xDB, stands in for text where only position, size or clipping
 * matters, as it lights its whole cell. Style and justification persist between calls, so the
 * tests also check that refused values change nothing and that initgraph resets both.
 */
#include "font8x8.h"
#include "screen_fixture.h"

#include <string>
#include "zelvane/test/case_name.h"

namespace zelvane::testing {
namespace {

// A hex escape takes in every hex digit after it, so a letter such as A straight after \xDB would
// become part of the number.
constexpr const char* kTwoBlocks = "\xDB\xDB"; // two full 8x8 cells: 16 x 8 pixels

Points area(int x0, int y0, int x1, int y1) {
    Points points;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            points.insert({x, y});
    return points;
}

// The first set is taken by value, so the caller's set is unchanged.
Points join(Points a, const Points& b) {
    a.insert(b.begin(), b.end());
    return a;
}

struct JustifyCase {
    std::string name;
    int horiz, vert;
    int left, top; // where the 16 x 8 text lands when drawn at (100, 100)
};

void PrintTo(const JustifyCase& c, std::ostream* os) {
    *os << c.name;
}

class Justification : public Screen, public ::testing::WithParamInterface<JustifyCase> {};

TEST_P(Justification, PlacesTheTextAroundThePoint) {
    const JustifyCase& c = GetParam();
    settextjustify(c.horiz, c.vert);
    outtextxy(100, 100, kTwoBlocks);
    EXPECT_EQ(lit(), area(c.left, c.top, c.left + 15, c.top + 7));
}

// Right and bottom put the last pixel on the point: 85 + 15 = 100 and 93 + 7 = 100. Centring moves
// by half the size, 100 - 8 = 92 across and 100 - 4 = 96 down.
INSTANTIATE_TEST_SUITE_P(Texts, Justification,
                         ::testing::Values(JustifyCase{"LeftTop", LEFT_TEXT, TOP_TEXT, 100, 100},
                                           JustifyCase{"CenterTop", CENTER_TEXT, TOP_TEXT, 92, 100},
                                           JustifyCase{"RightTop", RIGHT_TEXT, TOP_TEXT, 85, 100},
                                           JustifyCase{"LeftCenter", LEFT_TEXT, CENTER_TEXT, 100, 96},
                                           JustifyCase{"CenterCenter", CENTER_TEXT, CENTER_TEXT, 92, 96},
                                           JustifyCase{"RightCenter", RIGHT_TEXT, CENTER_TEXT, 85, 96},
                                           JustifyCase{"LeftBottom", LEFT_TEXT, BOTTOM_TEXT, 100, 93},
                                           JustifyCase{"CenterBottom", CENTER_TEXT, BOTTOM_TEXT, 92, 93},
                                           JustifyCase{"RightBottom", RIGHT_TEXT, BOTTOM_TEXT, 85, 93}),
                         zelvane::test::case_name);

using Text = Screen;

// The blue ground must show through the clear pixels of the glyph. XOR would give 14 ^ 1 = 15
// instead of yellow on the set ones.
TEST_F(Text, DrawsOnlyTheGlyphsSetPixelsInTheCurrentColour) {
    setfillstyle(SOLID_FILL, BLUE);
    bar(0, 0, 31, 15);
    setcolor(YELLOW);
    setwritemode(XOR_PUT); // text ignores the write mode
    outtextxy(4, 4, "A");
    const Glyph8x8& a = kFont8x8['A'];
    for (int row = 0; row < 8; ++row)
        for (int bit = 0; bit < 8; ++bit)
            EXPECT_EQ(at(4 + bit, 4 + row), (a[row] & (0x80 >> bit)) ? YELLOW : BLUE) << bit << "," << row;
}

TEST_F(Text, SizeMagnifiesEachFontPixel) {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 3);
    outtextxy(10, 20, "g");
    const Glyph8x8& g = kFont8x8['g'];
    // Each font pixel becomes a 3 by 3 square, so screen column 7 shows font column 7 / 3 = 2,
    // tested with 0x80 >> 2.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(at(10 + x, 20 + y) != 0, (g[y / 3] & (0x80 >> (x / 3))) != 0) << x << "," << y;
    EXPECT_EQ(textwidth("gg"), 48);
    EXPECT_EQ(textheight("g"), 24);
}

TEST_F(Text, WidthIsEightPixelsPerCharacter) {
    EXPECT_EQ(textwidth(""), 0);
    EXPECT_EQ(textwidth("3d.FLI"), 48);
    // These bytes are negative where char is signed, and must still count as one cell each.
    EXPECT_EQ(textwidth("\xCA\xE4"), 16) << "every byte is one character";
    EXPECT_EQ(textheight("x"), 8);
}

TEST_F(Text, ClipsAtTheScreenEdges) {
    outtextxy(636, 476, "\xDB");
    EXPECT_EQ(lit(), area(636, 476, 639, 479));
    outtextxy(636, 476, "\xDB\xDB\xDB"); // the rest runs off the screen
    EXPECT_EQ(lit(), area(636, 476, 639, 479));
    // Three blocks are 24 pixels wide and span x -20 to 3, so only the last four columns and the
    // lower four rows show. The earlier corner is still lit, hence the join.
    outtextxy(-20, -4, "\xDB\xDB\xDB");
    EXPECT_EQ(lit(), join(area(0, 0, 3, 3), area(636, 476, 639, 479)));
}

TEST_F(Text, RefusedStylesLeaveTheStyleAlone) {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    settextstyle(1, HORIZ_DIR, 4);
    EXPECT_EQ(graphresult(), grFontNotFound);
    settextstyle(DEFAULT_FONT, VERT_DIR, 4);
    EXPECT_EQ(graphresult(), grError);
    settextjustify(3, TOP_TEXT);
    EXPECT_EQ(graphresult(), grError);
    // Still size 2, so neither refused call for size 4 took effect.
    EXPECT_EQ(textwidth("a"), 16);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 0);
    EXPECT_EQ(textwidth("a"), 8) << "size 0 draws at size 1";
}

// Size 4 would light 32 by 32 pixels and centring would push part of the block off the screen; a
// plain 8 by 8 block at the point shows that both are reset.
TEST_F(Text, GraphicsStartResetsTheStyle) {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 4);
    settextjustify(CENTER_TEXT, CENTER_TEXT);
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    outtextxy(0, 0, "\xDB");
    EXPECT_EQ(lit(), area(0, 0, 7, 7));
}

} // namespace
} // namespace zelvane::testing
