// The classic controls: scroll bars and their end buttons, where the BGI captions and their
// shadows go, window titles, the message box, screen save and restore.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics.h"
#include "hz.h"
#include "screen_fixture.h"
#include "winx.h"
#include "zelvane/random.h"
#include "zelvane/test/case_name.h"

using fixture::all_pixels;
using fixture::glyph_at;
using fixture::pixel;
using fixture::record_of;

namespace {

// One probe: a screen position and the colour index it must hold after drawing.
struct Expected {
    int x, y, colour;
};

struct ScrollBarCase {
    const char* name;
    void (*draw)(int, int, int);
    // The length is compared as the last row or column, not as an extent. The vertical case starts
    // at row 50 with 200 and its outline is expected at row 200, with untouched background at 201.
    int x, y, length;
    std::vector<Expected> points;
};

class ClassicScrollBar : public ScreenTest, public ::testing::WithParamInterface<ScrollBarCase> {};

TEST_P(ClassicScrollBar, BarFifteenWideWithBlankRaisedEndButtons) {
    const ScrollBarCase& c = GetParam();
    // Colour 9 is used by none of these controls, so a probe that still reads 9 was not drawn on.
    cls(9);
    c.draw(c.x, c.y, c.length);
    for (const Expected& e : c.points)
        EXPECT_EQ(pixel(e.x, e.y), e.colour) << "at " << e.x << ", " << e.y;
}

// Each bar is 15 pixels across, so the vertical one covers columns 100-114. An end button is 15
// long as well: the lower one starts at row 200 - 14 = 186, the right one at column 250 - 14 =
// 236. The probes beside each edge show that the bar stops there.
const ScrollBarCase scroll_bar_cases[] = {
    {"VerticalFromRow50To200",
     drawvertscrollbar,
     100,
     50,
     200,
     {// the bar's outline and face, and the screen around it
      {100, 120, 0},
      {114, 120, 0},
      {107, 50, 0},
      {107, 200, 0},
      {107, 120, 7},
      {99, 120, 9},
      {115, 120, 9},
      {107, 49, 9},
      {107, 201, 9},
      // upper end button, rows 50-64: bevel and outline
      {101, 51, 15},
      {113, 63, 8},
      {107, 64, 0},
      {107, 57, 7},
      // lower end button, rows 186-200
      {101, 187, 15},
      {113, 199, 8},
      {107, 186, 0},
      {107, 193, 7},
      {107, 65, 7},
      {107, 185, 7}}},
    {"HorizontalFromColumn0To250",
     drawhorzscrollbar,
     0,
     300,
     250,
     {{125, 300, 0},
      {125, 314, 0},
      {0, 307, 0},
      {250, 307, 0},
      {125, 307, 7},
      {125, 299, 9},
      {125, 315, 9},
      {251, 307, 9},
      // end buttons at columns 0-14 and 236-250
      {1, 301, 15},
      {13, 313, 8},
      {14, 307, 0},
      {7, 307, 7},
      {237, 301, 15},
      {249, 313, 8},
      {236, 307, 0},
      {243, 307, 7}}},
    {"ScrollBoxIsOneBlankButton",
     [](int x, int y, int) { drawscrollbox(x, y); },
     300,
     300,
     0,
     {{300, 300, 0}, {314, 314, 0}, {301, 301, 15}, {313, 313, 8}, {307, 307, 7}, {315, 307, 9}, {307, 315, 9}}},
};

INSTANTIATE_TEST_SUITE_P(ScrollBars, ClassicScrollBar, ::testing::ValuesIn(scroll_bar_cases), zelvane::test::case_name);

// Where a BGI caption and its shadow land, measured against the same text drawn on its own,
// centred on the button's middle (150, 120).
struct BgiCaptionCase {
    const char* name;
    // Draws the control on the shared rectangle (100, 100)-(200, 140) and passes the style
    // through.
    void (*draw)(int shadowed);
    int shadowed;
    // When false, no pixel of the caption's colour may appear on the face.
    bool caption_drawn;
    // Pixels to the right and down, the same for both, from the centred position.
    int caption_shift;
    int shadow_shift; // 0: no shadow
};

using fixture::pixels_of;
using fixture::PixelSet;
using fixture::shifted;

class ClassicBgiCaption : public ScreenTest, public ::testing::WithParamInterface<BgiCaptionCase> {};

// BGI draws the reference text first, and its pixels are collected as a set. The control's caption
// must then be that set moved by the expected amount, so the test needs no knowledge of the font's
// shapes.
TEST_P(ClassicBgiCaption, CaptionAndShadowLandWhereTheStyleSays) {
    const BgiCaptionCase& c = GetParam();
    settextjustify(CENTER_TEXT, CENTER_TEXT);
    setcolor(4);
    outtextxy(150, 120, "AB");
    PixelSet text = pixels_of(4, 0, 0, 639, 479);
    ASSERT_FALSE(text.empty());
    // Wipes the reference, so that colour 4 found later can only come from the control.
    cls(0);

    c.draw(c.shadowed);
    // This is the face inside the outline and the two-pixel bevel. The bevel also uses colour 8,
    // so a wider rectangle would spoil the check for a missing shadow below.
    PixelSet interior = pixels_of(4, 103, 103, 197, 137);
    EXPECT_EQ(interior, c.caption_drawn ? shifted(text, c.caption_shift) : PixelSet{});
    if (c.shadow_shift != 0) {
        for (auto p : shifted(text, c.shadow_shift)) {
            // Where caption and shadow overlap the caption is on top, so only the uncovered shadow
            // pixels can be checked.
            if (!interior.count(p)) {
                EXPECT_EQ(pixel(p.first, p.second), 8) << "shadow at " << p.first << ", " << p.second;
            }
        }
    } else {
        EXPECT_EQ(pixels_of(8, 103, 103, 197, 137), PixelSet{});
    }
}

// These four wrappers give the controls one common signature. The filled ones take an extra face
// colour, 7 here, before the caption colour 4.
void raised(int s) {
    drawbutton(100, 100, 200, 140, 4, "AB", s);
}
void filled_raised(int s) {
    drawfilledbutton(100, 100, 200, 140, 7, 4, "AB", s);
}
void sunken(int s) {
    drawclickedbutton(100, 100, 200, 140, 4, "AB", s);
}
void filled_sunken(int s) {
    drawclickedfilledbutton(100, 100, 200, 140, 7, 4, "AB", s);
}

// The sunken styles differ: without a shadow the plain button moves its caption by 2 and the
// filled one by 1, while with a shadow both keep it centred and put the shadow 3 away. On sunken
// buttons, the tested styles other than 0 and 1 draw no caption at all.
const BgiCaptionCase bgi_caption_cases[] = {
    {"RaisedPlain", raised, 0, true, 0, 0},
    {"RaisedShadowOneOff", raised, 1, true, 0, 1},
    {"FilledRaisedShadowOneOff", filled_raised, 1, true, 0, 1},
    {"SunkenPlainMovesTwo", sunken, 0, true, 2, 0},
    {"SunkenShadowThreeOff", sunken, 1, true, 0, 3},
    {"SunkenOtherStyleHasNoCaption", sunken, 2, false, 0, 0},
    {"FilledSunkenPlainMovesOne", filled_sunken, 0, true, 1, 0},
    {"FilledSunkenShadowThreeOff", filled_sunken, 1, true, 0, 3},
    {"FilledSunkenOtherStyleHasNoCaption", filled_sunken, 5, false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Buttons, ClassicBgiCaption, ::testing::ValuesIn(bgi_caption_cases), zelvane::test::case_name);

struct BevelCase {
    const char* name;
    // Takes no arguments: each case fixes its own call and passes an empty caption, which leaves
    // the face bare for the fill check.
    void (*draw)();
    int top_left, bottom_right, face;
};

class ClassicBevel : public ScreenTest, public ::testing::WithParamInterface<BevelCase> {};

// Button (100, 100)-(200, 140): black outline, two-pixel bevel, the face inside it.
TEST_P(ClassicBevel, TwoPixelBevelInsideABlackOutline) {
    const BevelCase& c = GetParam();
    cls(9);
    c.draw();
    EXPECT_EQ(pixel(100, 100), 0);
    EXPECT_EQ(pixel(200, 140), 0);
    EXPECT_TRUE(all_pixels(101, 101, 101, 138, c.top_left)); // left, both bevel columns
    // The inner line ends one pixel earlier than the outer one, which gives the slanted corner:
    // column 101 keeps its colour down to row 138, column 102 is checked only to row 137.
    EXPECT_TRUE(all_pixels(102, 101, 102, 137, c.top_left));
    EXPECT_TRUE(all_pixels(101, 101, 198, 101, c.top_left)); // top, both bevel rows
    EXPECT_TRUE(all_pixels(101, 102, 197, 102, c.top_left));
    EXPECT_EQ(pixel(199, 139), c.bottom_right); // bottom right wins the corners
    EXPECT_EQ(pixel(101, 139), c.bottom_right);
    EXPECT_EQ(pixel(199, 101), c.bottom_right);
    EXPECT_TRUE(all_pixels(198, 102, 199, 139, c.bottom_right));
    EXPECT_TRUE(all_pixels(103, 138, 199, 139, c.bottom_right));
    // With one pixel of outline and two of bevel on each side, the face runs over columns 103-197
    // and rows 103-137.
    EXPECT_TRUE(all_pixels(103, 103, 197, 137, c.face));
}

// A sunken button swaps the two bevel colours of the raised one. The filled variants use 2 as
// their face colour, so a face left at the default 7 would fail.
const BevelCase classic_bevel_cases[] = {
    {"Raised", [] { drawbutton(100, 100, 200, 140, 0, "", 0); }, 15, 8, 7},
    {"Sunken", [] { drawclickedbutton(100, 100, 200, 140, 0, "", 0); }, 8, 15, 7},
    {"FilledRaised", [] { drawfilledbutton(100, 100, 200, 140, 2, 0, "", 0); }, 15, 8, 2},
    {"FilledSunken", [] { drawclickedfilledbutton(100, 100, 200, 140, 2, 0, "", 0); }, 8, 15, 2},
    {"ChineseRaised", [] { drawhzbutton(100, 100, 200, 140, 0, "", 0); }, 15, 8, 7},
    {"ChineseSunken", [] { drawhzclickedbutton(100, 100, 200, 140, 0, "", 0); }, 8, 15, 7},
};

INSTANTIATE_TEST_SUITE_P(Buttons, ClassicBevel, ::testing::ValuesIn(classic_bevel_cases), zelvane::test::case_name);

TEST_F(TextScreenTest, ChineseCaptionWithItsShadowSitsWhereTheWin95OneDoes) {
    drawhzbutton(100, 100, 200, 150, 4, "\xB0\xA1", 1);
    // The glyph is 16 pixels each way: 100 + (100 - 16) / 2 = 142 and 100 + (50 - 16) / 2 = 117.
    EXPECT_EQ(glyph_at(142, 117, 4), record_of(0xB0, 0xA1));
    // The shadow is a copy one pixel right and down, so its full bottom row is 117 + 1 + 15 = 133,
    // columns 143-158. The caption ends at row 132 and leaves that row uncovered.
    EXPECT_TRUE(all_pixels(143, 133, 158, 133, 8));
    // Pressing does not move this caption: 342 is 300 + 42, the same offset as in the raised
    // button.
    drawhzclickedbutton(300, 100, 400, 150, 4, "\xB0\xA1", 0);
    EXPECT_EQ(glyph_at(342, 117, 4), record_of(0xB0, 0xA1));
}

// The title's row is 2 * (y / 2) + 10: the same for y = 10 and y = 11.
class ClassicWindowTitle : public ScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(ClassicWindowTitle, BgiTitleCentredOnRowTwenty) {
    int y = GetParam();
    settextjustify(CENTER_TEXT, CENTER_TEXT);
    setcolor(15);
    // Column 200 is the middle of the window's 100-300. Row 20 is fixed for both parameters, since
    // 2 * (10 / 2) + 10 and 2 * (11 / 2) + 10 are both 20 in integer division.
    outtextxy(200, 20, "Title");
    PixelSet title = pixels_of(15, 0, 0, 639, 479);
    ASSERT_FALSE(title.empty());
    cls(0);

    // The last argument is 0, so no scroll bars cover the client area checked below; the scroll
    // bar test passes 1.
    drawwindow(100, y, 300, 200, "Title", 0);
    // inside the blue title bar right of the system box: the title in white, the rest blue
    for (int row = y + 1; row <= y + 15; row++)
        for (int col = 117; col <= 299; col++)
            EXPECT_EQ(pixel(col, row), title.count({col, row}) ? 15 : 1) << "at " << col << ", " << row;
    EXPECT_TRUE(all_pixels(101, y + 17, 299, 199, 15)); // the white client area
    EXPECT_EQ(pixel(104, y + 6), 0);                    // the system box's bar and its shadow
    EXPECT_EQ(pixel(113, y + 10), 8);
}

class ClassicHzWindowTitle : public TextScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(ClassicHzWindowTitle, ChineseTitleCentredOverTheWidthOnRowThirteen) {
    int y = GetParam();
    drawhzwindow(100, y, 300, 200, "\xB0\xA1\xB0\xA2", 0);
    EXPECT_EQ(glyph_at(184, 13, 15), record_of(0xB0, 0xA1)); // 100 + (200 - 32) / 2
    // Characters advance by 17 pixels although a glyph is 16 wide: 184 + 17 = 201.
    EXPECT_EQ(glyph_at(201, 13, 15), record_of(0xB0, 0xA2));
    EXPECT_EQ(pixel(121, y + 1), 1);
    EXPECT_TRUE(all_pixels(101, y + 21, 299, 199, 15));
}

INSTANTIATE_TEST_SUITE_P(EvenAndOddTop, ClassicWindowTitle, ::testing::Values(10, 11), zelvane::test::CaseName{"Top"});
INSTANTIATE_TEST_SUITE_P(EvenAndOddTop, ClassicHzWindowTitle, ::testing::Values(10, 11),
                         zelvane::test::CaseName{"Top"});

TEST_F(TextScreenTest, WindowScrollBarsAlongTheRightAndBottom) {
    cls(9);
    // The vertical bar starts 20 rows below the window's top, under the title bar, and the two
    // bars share the corner point (286, 236).
    drawhzwindow(100, 100, 300, 250, "", 1);
    // horizontal bar (100, 236)-(286, 250) and vertical bar (286, 120)-(300, 236)
    EXPECT_EQ(pixel(101, 237), 15);
    // One pixel inside the far corner of the horizontal bar, where the last button's dark bevel
    // lies. A bar running on to the window's right edge would not have it here.
    EXPECT_EQ(pixel(285, 249), 8);
    EXPECT_EQ(pixel(287, 121), 15);
    EXPECT_EQ(pixel(299, 235), 8);
    EXPECT_EQ(pixel(200, 243), 7);
    EXPECT_EQ(pixel(293, 180), 7);
}

TEST_F(TextScreenTest, MessageBoxGeometryAndItsPressedOkButton) {
    cls(9);
    // The box is centred on the screen: columns 248-392 have their middle at 320, rows 170-290 at
    // 230.
    messagebox("\xB1\xA1", "\xB0\xA1\xB0\xA2\xB0\xA3\xB0\xA4", 4, 1);
    EXPECT_EQ(pixel(247, 230), 9);
    EXPECT_EQ(pixel(393, 230), 9);
    EXPECT_EQ(pixel(248, 170), 0);
    EXPECT_EQ(pixel(392, 290), 0);
    EXPECT_EQ(pixel(270, 175), 1);                            // title bar right of the system box
    EXPECT_EQ(glyph_at(312, 173, 15), record_of(0xB1, 0xA1)); // 248 + (144 - 16) / 2, row 173
    EXPECT_EQ(pixel(249, 191), 15);                           // the raised panel from row 190
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(glyph_at(288 + 17 * k, 215, 4), record_of(0xB0, 0xA1 + k));
    EXPECT_EQ(pixel(290, 250), 0);
    // Dark at the top left and white at the bottom right is the sunken order, so the button is
    // shown pressed.
    EXPECT_EQ(pixel(291, 251), 8);
    EXPECT_EQ(pixel(359, 279), 15);
    // The label counts as three characters: 290 + (70 - 48) / 2 = 301. The third one starts 2 * 17
    // further on, at 335.
    EXPECT_EQ(glyph_at(301, 257, 0), record_of(0xC8, 0xB7));
    EXPECT_EQ(glyph_at(335, 257, 0), record_of(0xB6, 0xA8));
}

TEST_F(TextScreenTest, SavedRectangleComesBackWhereverItIsPut) {
    disp_hz(100, 100, "\xB0\xA1", 4);
    void* saved = nullptr;
    // The saved area is 21 columns wide, more than the 16 of the glyph, so background is saved
    // along with it. getmenu hands back its buffer through the pointer, and the caller releases it
    // with free.
    getmenu(&saved, 100, 100, 120, 119);
    ASSERT_NE(saved, nullptr);
    // A new background colour separates what drawmenu brings back from what was already on the
    // screen.
    cls(2);
    drawmenu(saved, 100, 100, COPY_PUT);
    // Drawing does not use the buffer up: the same save is put back a second time elsewhere.
    drawmenu(saved, 300, 200, COPY_PUT);
    EXPECT_EQ(glyph_at(100, 100, 4), record_of(0xB0, 0xA1));
    EXPECT_EQ(glyph_at(300, 200, 4), record_of(0xB0, 0xA1));
    EXPECT_EQ(pixel(99, 100), 2);
    EXPECT_EQ(pixel(121, 100), 2);
    EXPECT_EQ(pixel(116, 100), 0); // the gap column came along
    free(saved);
}

TEST_F(ScreenTest, TextFieldIsABlackOutline) {
    cls(9);
    textfield(10, 20, 30, 40);
    EXPECT_TRUE(all_pixels(10, 20, 30, 20, 0) && all_pixels(10, 40, 30, 40, 0));
    EXPECT_TRUE(all_pixels(10, 20, 10, 40, 0) && all_pixels(30, 20, 30, 40, 0));
    // The inside keeps the background colour, so the field is not filled.
    EXPECT_TRUE(all_pixels(11, 21, 29, 39, 9));
}

// Spray positions come from rand() * 22 / 32768, and multispray's colour from the next value.
class SprayTest : public ScreenTest {
  protected:
    void TearDown() override {
        // The random source outlives the test object, so the fed values are taken away before
        // another test can draw them.
        zelvane::set_rand_source({});
        ScreenTest::TearDown();
    }
    // The lambda owns a copy of the values and its own position, and starts again from the first
    // when they run out. The list must not be empty, because the position is taken modulo its
    // size.
    void feed(std::vector<int> values) {
        zelvane::set_rand_source([values, next = std::size_t{0}]() mutable { return values[next++ % values.size()]; });
    }
    // the smallest rand() value that gives position pos
    static int value_for(int pos) { return (pos * 32768 + 21) / 22; }
};

struct SprayCase {
    const char* name;
    int rand_value;
    bool plotted;
    // Offsets from the sprayed point, read only when plotted is true.
    int dx, dy;
};

class SprayOne : public SprayTest, public ::testing::WithParamInterface<SprayCase> {};

TEST_P(SprayOne, PlotsAtMostOnePixelAroundThePoint) {
    const SprayCase& c = GetParam();
    feed({c.rand_value});
    spray(300, 200, 4);
    if (c.plotted) {
        EXPECT_EQ(pixel(300 + c.dx, 200 + c.dy), 4);
        // The bounding box is a single point, so no second pixel of the colour exists anywhere on
        // the screen.
        EXPECT_EQ(fixture::bounds_of(4), (fixture::Box{300 + c.dx, 200 + c.dy, 300 + c.dx, 200 + c.dy}));
    } else {
        EXPECT_TRUE(all_pixels(0, 0, 639, 479, 0));
    }
}

// The values sit on the edges of the formula. 1489 * 22 = 32758 is still below 32768 and gives
// position 0, while 1490 * 22 = 32780 gives 1. 16384 gives 11, the middle of 1-21, and 32767 gives
// 21.
const SprayCase spray_cases[] = {
    {"ZeroPlotsNothing", 0, false, 0, 0},          {"HighestValueForPositionZeroPlotsNothing", 1489, false, 0, 0},
    {"HalfwayPlotsTheCentre", 16384, true, 0, 0},  {"FirstPositionAboveLeft", 1490, true, -1, -2},
    {"LastPositionBelowRight", 32767, true, 1, 2},
};

INSTANTIATE_TEST_SUITE_P(RandValues, SprayOne, ::testing::ValuesIn(spray_cases), zelvane::test::case_name);

TEST_F(SprayTest, AllPositionsFillTheSquareWithoutItsCorners) {
    std::vector<int> values;
    // A 5 by 5 square without its four corners has 21 points, one for each position from 1 to 21.
    // Position 0 is left out because it plots nothing.
    for (int pos = 1; pos <= 21; pos++)
        values.push_back(value_for(pos));
    feed(values);
    for (int i = 0; i < 21; i++)
        spray(300, 200, 4);
    // The loops reach one pixel beyond the square on each side, so a plot outside it is noticed
    // too.
    for (int dy = -3; dy <= 3; dy++)
        for (int dx = -3; dx <= 3; dx++) {
            bool corner = (dx == -2 || dx == 2) && (dy == -2 || dy == 2);
            bool inside = dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2 && !corner;
            EXPECT_EQ(pixel(300 + dx, 200 + dy), inside ? 4 : 0) << dx << ", " << dy;
        }
}

TEST_F(SprayTest, MultisprayTakesThePositionFirstThenTheColour) {
    // Three pairs of position and colour. If the second call skipped its colour, the third would
    // take 2048 * 5 = 10240 as its position, which gives 6 instead of the expected 1.
    feed({16384, 32767, 0, 2048 * 5, 1490, 2048 * 9});
    multispray(300, 200); // centre, colour 15
    multispray(300, 200); // position 0: nothing, but the colour value is still used up
    multispray(300, 200); // above left, colour 9
    EXPECT_EQ(pixel(300, 200), 15);
    EXPECT_EQ(pixel(299, 198), 9);
    // Rows 0-197 and 201-479 must stay empty; the two plotted pixels are in rows 198 and 200.
    EXPECT_TRUE(all_pixels(0, 0, 639, 197, 0));
    EXPECT_TRUE(all_pixels(0, 201, 639, 479, 0));
}

} // namespace
