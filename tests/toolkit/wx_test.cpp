// The Win95-style controls: bevel colours where the lines meet, caption placement, the pressed
// look, the window's title bar and close box, and the message box.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics.h"
#include "hz.h"
#include "screen_fixture.h"
#include "winx.h"
#include "zelvane/test/case_name.h"

using fixture::all_pixels;
using fixture::glyph_at;
using fixture::pixel;
using fixture::record_of;

namespace {

// "教学篇：认识３ＤＳ"
const char* const lesson_caption = "\xBD\xCC\xD1\xA7\xC6\xAA\xA3\xBA\xC8\xCF\xCA\xB6\xA3\xB3\xA3\xC4\xA3\xD3";

// Checks a caption character by character: two bytes make one character, and each starts 17 pixels
// after the last. The bytes B0 A1 stand for record 15 * 94 + 0 = 1410. The caption needs an even
// number of bytes, and an empty one checks nothing.
void expect_caption(int tx, int ty, const char* caption, int color) {
    auto bytes = reinterpret_cast<const unsigned char*>(caption);
    for (std::size_t k = 0; 2 * k < strlen(caption); k++)
        EXPECT_EQ(glyph_at(tx + 17 * static_cast<int>(k), ty, color), record_of(bytes[2 * k], bytes[2 * k + 1]))
            << "character " << k;
}

// Where the edges of a bevel meet, later lines win: the points that show it, for a button at
// (100, 100)-(200, 150).
enum Role { OuterTopLeft, InnerTopLeft, OuterBottomRight, InnerBottomRight, Face };
struct Point {
    int x, y;
    // Names the edge that owns the point; the expected colour is then looked up in the case.
    Role role;
};
// Each shared corner is listed with its neighbours. (200, 100) lies on both the top and the right
// edge and belongs to the right one, while (199, 100), one pixel before it, still has the top
// edge's colour.
const Point bevel_points[] = {
    {100, 100, OuterTopLeft},
    {199, 100, OuterTopLeft},
    {100, 149, OuterTopLeft},
    {101, 101, InnerTopLeft},
    {198, 101, InnerTopLeft},
    {101, 148, InnerTopLeft},
    {200, 100, OuterBottomRight},
    {100, 150, OuterBottomRight},
    {200, 150, OuterBottomRight},
    {199, 101, InnerBottomRight},
    {101, 149, InnerBottomRight},
    {199, 149, InnerBottomRight},
    {150, 125, Face},
};

struct BevelCase {
    const char* name;
    // The corners come first, then caption colour, caption and shadow style, so both functions fit
    // the same pointer.
    void (*draw)(int, int, int, int, char, const char*, int);
    int colours[5]; // by Role
};

class W95Bevel : public TextScreenTest, public ::testing::WithParamInterface<BevelCase> {};

TEST_P(W95Bevel, EdgesMeetInTheirOrderAndAnEmptyCaptionLeavesTheFaceBare) {
    const BevelCase& c = GetParam();
    cls(9);
    c.draw(100, 100, 200, 150, 4, "", 0);
    for (const Point& p : bevel_points)
        EXPECT_EQ(pixel(p.x, p.y), c.colours[p.role]) << "at " << p.x << ", " << p.y;
    // The bevel is two pixels on each side, which leaves columns 102-198 and rows 102-148 for the
    // face.
    EXPECT_TRUE(all_pixels(102, 102, 198, 148, 7));
    // These two lines walk the ring one pixel outside the button, which has to keep the background
    // colour.
    EXPECT_TRUE(all_pixels(99, 99, 201, 99, 9) && all_pixels(99, 151, 201, 151, 9));
    EXPECT_TRUE(all_pixels(99, 99, 99, 151, 9) && all_pixels(201, 99, 201, 151, 9));
}

// The sunken colours are not a plain swap: the outer top and left go from 7 to 0 and the inner
// from 15 to 8, while the outer bottom and right go from 0 to 7 and the inner from 8 to 15.
const BevelCase bevel_cases[] = {
    {"Raised", w95hzbutton, {7, 15, 0, 8, 7}},
    {"Sunken", w95hzclickedbutton, {0, 8, 7, 15, 7}},
};

INSTANTIATE_TEST_SUITE_P(Buttons, W95Bevel, ::testing::ValuesIn(bevel_cases), zelvane::test::case_name);

struct CaptionCase {
    const char* name;
    // Top-left and bottom-right corner of the button, both inclusive.
    int x, y, mx, my;
    const char* caption;
    // Where the first glyph's top-left pixel is expected.
    int tx, ty;
};

class W95Caption : public TextScreenTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(W95Caption, CentredAtEightPixelsPerByte) {
    const CaptionCase& c = GetParam();
    w95hzbutton(c.x, c.y, c.mx, c.my, 4, c.caption, 0);
    expect_caption(c.tx, c.ty, c.caption, 4);
    int characters = static_cast<int>(strlen(c.caption)) / 2;
    // The last glyph starts at 17 * (n - 1) and is 16 wide, so it ends at 17 * n - 2. For nine
    // characters that is 253 + 151 = 404.
    EXPECT_EQ(fixture::bounds_of(4), (fixture::Box{c.tx, c.ty, c.tx + 17 * characters - 2, c.ty + 15}));
}

// The start is x + (width - 8 * bytes) / 2 in integer division. Nine characters give 200 + (250 -
// 144) / 2 = 253; the odd width gives 100 + 45 / 2 = 122. For the low button (13 - 16) / 2 rounds
// towards zero to -1, so the glyph starts at row 99.
const CaptionCase caption_cases[] = {
    // nine glyphs over columns 253-404, rows 167-182
    {"NineCharactersInAWideButton", 200, 150, 450, 200, lesson_caption, 253, 167},
    {"OddSpareWidthDropsTheHalfPixel", 100, 100, 161, 140, "\xB0\xA1", 122, 112},
    {"ButtonLowerThanAGlyphPutsItAbove", 100, 100, 200, 113, "\xB0\xA1", 142, 99},
};

INSTANTIATE_TEST_SUITE_P(Buttons, W95Caption, ::testing::ValuesIn(caption_cases), zelvane::test::case_name);

struct ShadowCase {
    const char* name;
    int shadowed;
    int shadow_colour; // 7 (the face) when there is no shadow
};

class W95Shadow : public TextScreenTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(W95Shadow, ShadowStyleColoursTheCopyOnePixelOff) {
    const ShadowCase& c = GetParam();
    w95hzbutton(100, 100, 200, 150, 4, "\xB0\xA1", c.shadowed); // caption at (142, 117)
    expect_caption(142, 117, "\xB0\xA1", 4);
    EXPECT_TRUE(all_pixels(143, 133, 158, 133, c.shadow_colour)); // the copy's bottom row
    // The top right corner of the copy: the caption itself ends at column 157, so it cannot cover
    // this point.
    EXPECT_EQ(pixel(158, 118), c.shadow_colour);
}

const ShadowCase shadow_cases[] = {
    {"DarkGrey", 1, 8},
    {"White", 2, 15},
    {"NoneForZero", 0, 7},
    {"NoneForOtherValues", 3, 7},
};

INSTANTIATE_TEST_SUITE_P(Buttons, W95Shadow, ::testing::ValuesIn(shadow_cases), zelvane::test::case_name);

TEST_F(TextScreenTest, PressedLookShiftsTheFaceAndRaisingAgainLeavesABlackEdge) {
    cls(9);
    // The pressed face covers (101, 101)-(201, 151), one pixel right and down of the raised one.
    w95hzclickedabutton(100, 100, 200, 150, 4, "\xB0\xA1", 0);
    EXPECT_TRUE(all_pixels(100, 100, 201, 100, 9)); // row y untouched
    EXPECT_TRUE(all_pixels(100, 100, 100, 151, 9)); // column x untouched
    EXPECT_EQ(pixel(101, 101), 0);
    EXPECT_EQ(pixel(201, 151), 0);
    EXPECT_EQ(pixel(102, 102), 8);
    EXPECT_EQ(pixel(200, 150), 8);
    expect_caption(142, 117, "\xB0\xA1", 4); // not shifted with the face

    // The raised button covers only columns 100-200 and rows 100-150. Column 201 and row 151 lie
    // outside it and keep the black of the pressed look.
    w95hzbutton(100, 100, 200, 150, 4, "\xB0\xA1", 0);
    EXPECT_TRUE(all_pixels(201, 101, 201, 151, 0));
    EXPECT_TRUE(all_pixels(101, 151, 201, 151, 0));
    EXPECT_EQ(pixel(100, 100), 7);
}

TEST_F(TextScreenTest, WindowHasItsTitleBarTitleAndCloseBox) {
    cls(9);
    w95hzwindow(1, 1, 638, 478, "\xB0\xA1\xB0\xA2", 0, 0);
    // title bar (5, 5)-(634, 21) around the title and the close box
    EXPECT_TRUE(all_pixels(5, 5, 6, 21, 1));
    // The title's two glyphs end at column 39 and the close box starts at 620, so the bar between
    // them must be plain.
    EXPECT_TRUE(all_pixels(41, 5, 619, 21, 1));
    EXPECT_TRUE(all_pixels(620, 5, 634, 5, 1));
    EXPECT_TRUE(all_pixels(620, 20, 634, 21, 1));
    EXPECT_TRUE(all_pixels(634, 5, 634, 21, 1));
    EXPECT_EQ(pixel(4, 5), 7);
    EXPECT_EQ(pixel(635, 21), 7);
    EXPECT_EQ(pixel(5, 22), 7);
    // The title starts 6 pixels right and 4 down from the window's corner: (1 + 6, 1 + 4).
    expect_caption(7, 5, "\xB0\xA1\xB0\xA2", 15);
    // close box (620, 6)-(633, 19), raised
    EXPECT_EQ(pixel(621, 7), 15);
    EXPECT_EQ(pixel(633, 6), 0);
    EXPECT_EQ(pixel(633, 19), 0);
    EXPECT_EQ(pixel(632, 18), 8);
    // the cross, two pixels wide, and nothing else black inside the box
    std::set<std::pair<int, int>> cross;
    // Each step adds two neighbouring pixels to both diagonals. At t = 3 they meet on columns 626
    // and 627, and the set keeps each point once.
    for (int t = 0; t <= 6; t++) {
        cross.insert({623 + t, 9 + t});
        cross.insert({624 + t, 9 + t});
        cross.insert({629 - t, 9 + t});
        cross.insert({630 - t, 9 + t});
    }
    // Rows 8, 16 and 17 are scanned although the cross covers only 9-15, so a cross that is too
    // tall fails.
    for (int y = 8; y <= 17; y++)
        for (int x = 622; x <= 631; x++)
            EXPECT_EQ(pixel(x, y), cross.count({x, y}) ? 0 : 7) << "at " << x << ", " << y;
    // the raised frame and the bare client area
    EXPECT_EQ(pixel(2, 2), 15);
    EXPECT_EQ(pixel(638, 478), 0);
    EXPECT_EQ(pixel(637, 477), 8);
    EXPECT_TRUE(all_pixels(3, 23, 636, 476, 7));
    // The window leaves a border of one pixel around itself, so the screen's corners keep the
    // background.
    EXPECT_EQ(pixel(0, 0), 9);
    EXPECT_EQ(pixel(639, 479), 9);
}

TEST_F(TextScreenTest, TitleIsNotClippedToTheTitleBar) {
    // The window is only 40 pixels wide. The title starts at 100 + 6 = 106, so the third character
    // begins at 106 + 2 * 17 = 140, the window's last column, and is still drawn in full.
    w95hzwindow(100, 100, 140, 200, "\xB0\xA1\xB0\xA2\xB0\xA3", 0, 0);
    EXPECT_EQ(glyph_at(140, 104, 15), record_of(0xB0, 0xA3)); // wholly right of the window
}

class W95MessageBox : public TextScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(W95MessageBox, CentredWindowWithItsMessageAndThePressedOkButton) {
    int mode = GetParam();
    cls(9);
    w95messagebox("\xB1\xA1", "\xB0\xA1\xB0\xA2\xB0\xA3\xB0\xA4", 4, mode);
    // window (248, 170)-(392, 290)
    EXPECT_EQ(pixel(247, 230), 9);
    EXPECT_EQ(pixel(393, 230), 9);
    EXPECT_EQ(pixel(300, 169), 9);
    EXPECT_EQ(pixel(300, 291), 9);
    EXPECT_EQ(pixel(392, 230), 0);
    EXPECT_EQ(pixel(300, 290), 0);
    EXPECT_EQ(pixel(252, 174), 1);
    EXPECT_EQ(pixel(388, 189), 1);
    expect_caption(254, 174, "\xB1\xA1", 15);
    // the raised panel from row 190 and the message at (288, 215)
    EXPECT_EQ(pixel(249, 191), 15);
    EXPECT_EQ(pixel(391, 289), 8);
    // Drawn in both modes, since only the button depends on the mode.
    expect_caption(288, 215, "\xB0\xA1\xB0\xA2\xB0\xA3\xB0\xA4", 4);
    if (mode == 1) {
        // (290, 250)-(360, 280), left sunken, caption "确　定" in black
        EXPECT_EQ(pixel(290, 250), 0);
        EXPECT_EQ(pixel(291, 251), 8);
        EXPECT_EQ(pixel(360, 280), 7);
        EXPECT_EQ(pixel(359, 279), 15);
        // The middle character is A1 A1, record 0. The fixture font gives it ink as well, so all
        // three positions are checked.
        expect_caption(301, 257, "\xC8\xB7\xA1\xA1\xB6\xA8", 0);
    } else {
        // Without the button, its place shows the bare panel.
        EXPECT_TRUE(all_pixels(290, 250, 360, 280, 7));
    }
}

// Turns the mode into a readable test name.
INSTANTIATE_TEST_SUITE_P(Modes, W95MessageBox, ::testing::Values(0, 1), [](const auto& info) {
    return info.param == 1 ? std::string("WithOk") : std::string("WithoutOk");
});

// The BGI-text buttons and shadowtext, against the same text drawn on its own at the button's
// middle (150, 120).
struct BgiTextCase {
    const char* name;
    void (*draw)(int shadowed);
    // The shadow style: 1 expects dark grey and 2 white.
    int shadowed;
    int shadow_colour; // 0: no shadow
};

class W95BgiText : public ScreenTest, public ::testing::WithParamInterface<BgiTextCase> {};

// The text drawn by BGI alone gives the expected pixels, and the control must reproduce exactly
// that set over the whole screen, neither moved nor with extra pixels.
TEST_P(W95BgiText, CentredCaptionWithItsShadowOnePixelOff) {
    const BgiTextCase& c = GetParam();
    settextjustify(CENTER_TEXT, CENTER_TEXT);
    setcolor(4);
    outtextxy(150, 120, "AB");
    fixture::PixelSet text = fixture::pixels_of(4, 0, 0, 639, 479);
    ASSERT_FALSE(text.empty());
    cls(0);

    c.draw(c.shadowed);
    EXPECT_EQ(fixture::pixels_of(4, 0, 0, 639, 479), text);
    for (auto p : fixture::shifted(text, 1)) {
        // Shadow points under the caption are left out, because the caption is drawn over them.
        if (!text.count(p)) {
            // Without a shadow the same points have to show the face, colour 7.
            EXPECT_EQ(pixel(p.first, p.second), c.shadow_colour == 0 ? 7 : c.shadow_colour);
        }
    }
}

const BgiTextCase bgi_text_cases[] = {
    {"RaisedDarkGreyShadow", [](int s) { w95button(100, 100, 200, 140, 4, "AB", s); }, 1, 8},
    {"RaisedWhiteShadow", [](int s) { w95button(100, 100, 200, 140, 4, "AB", s); }, 2, 15},
    {"RaisedNoShadow", [](int s) { w95button(100, 100, 200, 140, 4, "AB", s); }, 0, 0},
    {"SunkenCaptionWhereTheRaisedOneIs", [](int s) { w95clickedbutton(100, 100, 200, 140, 4, "AB", s); }, 1, 8},
    {"ShadowText",
     [](int) {
         // shadowtext is drawn with no button beneath it, so the screen is filled with the face
         // colour first. This case ignores the style argument and expects the dark grey shadow.
         cls(7);
         settextjustify(CENTER_TEXT, CENTER_TEXT);
         shadowtext(150, 120, "AB", 4);
     },
     0, 8},
};

INSTANTIATE_TEST_SUITE_P(Captions, W95BgiText, ::testing::ValuesIn(bgi_text_cases), zelvane::test::case_name);

TEST_F(ScreenTest, ClsFillsTheWholeScreen) {
    // A hatch pattern is set first, so a cls that filled with the current style would leave gaps
    // and fail.
    setfillstyle(HATCH_FILL, 3);
    cls(12);
    EXPECT_TRUE(all_pixels(0, 0, 639, 479, 12));
}

} // namespace
