/*
 * Draws lines, rectangles, bars and single pixels on a 640 by 480 screen and compares the lit
 * pixels with sets written out by hand or built by loops. Tables of cases feed the line and bar
 * tests, clipping included; the other tests draw several figures in turn on one screen. Write
 * mode, colour and fill style stay in force until set again, so the order of the calls within a
 * test matters.
 */
#include "screen_fixture.h"

#include <string>
#include <vector>
#include "zelvane/test/case_name.h"

namespace zelvane::testing {
namespace {

// The expected pixels form a set, so their order says nothing about drawing order: Horizontal runs
// from x 7 to 3 but lists 3 first.
struct LineCase {
    std::string name;
    int x1, y1, x2, y2;
    Points expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

// Both ends are included, so row(240, 0, 639) gives 640 points; x0 greater than x1 gives none.
Points row(int y, int x0, int x1) {
    Points points;
    for (int x = x0; x <= x1; ++x)
        points.insert({x, y});
    return points;
}

// WithParamInterface adds only GetParam. TestWithParam would bring in a second ::testing::Test
// base beside the one that Screen already has.
class LinePixels : public Screen, public ::testing::WithParamInterface<LineCase> {};

// Lines without halfway steps, so each has one right answer; every octant, both directions.
const std::vector<LineCase> kLines = {
    {"ShallowRightDown", 100, 100, 105, 102, {{100, 100}, {101, 100}, {102, 101}, {103, 101}, {104, 102}, {105, 102}}},
    {"ShallowRightUp", 100, 100, 105, 98, {{100, 100}, {101, 100}, {102, 99}, {103, 99}, {104, 98}, {105, 98}}},
    {"ShallowLeftDown", 100, 100, 95, 102, {{100, 100}, {99, 100}, {98, 101}, {97, 101}, {96, 102}, {95, 102}}},
    {"ShallowLeftUp", 100, 100, 95, 98, {{100, 100}, {99, 100}, {98, 99}, {97, 99}, {96, 98}, {95, 98}}},
    {"SteepDownRight", 100, 100, 102, 105, {{100, 100}, {100, 101}, {101, 102}, {101, 103}, {102, 104}, {102, 105}}},
    {"SteepDownLeft", 100, 100, 98, 105, {{100, 100}, {100, 101}, {99, 102}, {99, 103}, {98, 104}, {98, 105}}},
    {"SteepUpRight", 100, 100, 102, 95, {{100, 100}, {100, 99}, {101, 98}, {101, 97}, {102, 96}, {102, 95}}},
    {"SteepUpLeft", 100, 100, 98, 95, {{100, 100}, {100, 99}, {99, 98}, {99, 97}, {98, 96}, {98, 95}}},
    {"Diagonal", 10, 10, 13, 7, {{10, 10}, {11, 9}, {12, 8}, {13, 7}}},
    {"Horizontal", 7, 3, 3, 3, {{3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}},
    {"Vertical", 0, 477, 0, 479, {{0, 477}, {0, 478}, {0, 479}}},
    {"SinglePoint", 639, 0, 639, 0, {{639, 0}}},
    // Clipped lines keep the pixels of the whole line that fall on the screen.
    {"ClippedAtLeft", -3, 0, 7, 4, {{0, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 4}, {7, 4}}},
    {"ClippedAtRight", 636, 10, 646, 14, {{636, 10}, {637, 10}, {638, 11}, {639, 11}}},
    {"ClippedAtTop", 20, -4, 22, 1, {{22, 0}, {22, 1}}},
    {"ClippedAtBottom", 50, 477, 52, 482, {{50, 477}, {50, 478}, {51, 479}}},
    {"ClippedOnBothEnds", -1000000, 240, 1000000, 240, row(240, 0, 639)},
    {"EntirelyOffScreen", -10, -10, -1, 480, {}},
    {"FarAwayEndsMissTheScreen", -2000000000, -5, 2000000000, -1, {}},
};

// Comparing whole sets catches stray pixels as well as missing ones. ClippedAtLeft shows why the
// slope must come from the unclipped ends: from (-3, 0) to (7, 4) y grows by 0.4 a step, so it is
// 1.2 at x 0 and the first pixel is (0, 1). A line restarted at the screen edge would begin at
// another height.
TEST_P(LinePixels, DrawsExactlyTheExpectedPixels) {
    const LineCase& c = GetParam();
    line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(lit(), c.expected);
    // The set tells only where pixels are lit, so the colour is checked apart. No colour was
    // chosen, which makes white the expected default.
    for (auto [x, y] : c.expected)
        EXPECT_EQ(at(x, y), WHITE) << x << "," << y;
}

// Swapped ends must round to the same pixels, also when the clipped end becomes the starting one.
TEST_P(LinePixels, ReverseDirectionCoversTheSamePixels) {
    const LineCase& c = GetParam();
    line(c.x2, c.y2, c.x1, c.y1);
    EXPECT_EQ(lit(), c.expected);
}

// GoogleTest needs unique test names made of letters, digits and underscores, which limits what
// the name of a case may hold.
INSTANTIATE_TEST_SUITE_P(Lines, LinePixels, ::testing::ValuesIn(kLines), zelvane::test::case_name);

using Figures = Screen;

// Row 11 meets the line at x 10.5 and row 13 at x 11.5. If rounding followed the drawing
// direction, one pass could light x 10 and the other x 11, and both would remain.
TEST_F(Figures, HalfwayStepsAreTheSameInBothDirections) {
    // 2 across 4 down: the middle pixel lies exactly half way; XOR there and back must cancel.
    setwritemode(XOR_PUT);
    line(10, 10, 12, 14);
    line(12, 14, 10, 10);
    EXPECT_TRUE(lit().empty());
}

// XOR with the same colour twice gives back the old value: 7 ^ 15 is 8, and 8 ^ 15 is 7 again.
// This holds only if each figure touches each of its pixels once and both passes cover the same
// ones.
TEST_F(Figures, XorLineAndRectangleDrawnTwiceRestoreTheScreen) {
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(0, 0, 100, 100);
    setcolor(WHITE);
    setwritemode(XOR_PUT);
    line(5, 90, 95, 3);
    EXPECT_EQ(at(5, 90), LIGHTGRAY ^ WHITE);
    // At x 50 the line is near y 46.5, so this pixel must still have the colour of the bar.
    EXPECT_EQ(at(50, 50), LIGHTGRAY);
    line(5, 90, 95, 3);
    rectangle(80, 80, 10, 10);
    // A corner belongs to two sides. Drawn with both, it would be inverted twice and look
    // untouched.
    EXPECT_EQ(at(10, 10), LIGHTGRAY ^ WHITE) << "an XOR rectangle keeps its corners";
    EXPECT_EQ(at(45, 80), LIGHTGRAY ^ WHITE);
    // The corners come in the opposite order here, so the undo also proves that the order does not
    // change the pixels.
    rectangle(10, 10, 80, 80);
    for (int y = 0; y <= 100; ++y)
        for (int x = 0; x <= 100; ++x)
            ASSERT_EQ(at(x, y), LIGHTGRAY) << x << "," << y;
}

// The red ground makes a wrong mode visible: an XORed green bar would give 4 ^ 2 = 6 and an XORed
// yellow pixel 4 ^ 14 = 10.
TEST_F(Figures, XorAppliesToLinesAndRectanglesOnly) {
    setfillstyle(SOLID_FILL, RED);
    bar(0, 0, 20, 20);
    setwritemode(XOR_PUT);
    setcolor(BLUE);
    setfillstyle(SOLID_FILL, GREEN);
    bar(0, 0, 2, 2);
    putpixel(10, 10, YELLOW);
    EXPECT_EQ(at(1, 1), GREEN);
    EXPECT_EQ(at(10, 10), YELLOW);
    // Back in copy mode the blue line replaces the red; XOR would leave 4 ^ 1 = 5.
    setwritemode(COPY_PUT);
    line(0, 15, 20, 15);
    EXPECT_EQ(at(5, 15), BLUE);
}

// The corners are given as bottom right and top left, and both must lie on the outline. The loops
// add corner points twice, which a set ignores.
TEST_F(Figures, RectangleIncludesBothCornersInAnyOrder) {
    setcolor(CYAN);
    rectangle(20, 30, 10, 15);
    Points expected;
    for (int x = 10; x <= 20; ++x)
        expected.insert({x, 15}), expected.insert({x, 30});
    for (int y = 15; y <= 30; ++y)
        expected.insert({10, y}), expected.insert({20, y});
    EXPECT_EQ(lit(), expected);
    EXPECT_EQ(at(20, 30), CYAN);
}

// With no width or height, opposite sides fall on the same pixels. Under XOR a side drawn twice
// would vanish, so the shared pixels must be drawn just once.
TEST_F(Figures, DegenerateXorRectanglesAreLinesAndPoints) {
    setwritemode(XOR_PUT);
    rectangle(5, 5, 5, 5);
    rectangle(10, 1, 10, 4);
    rectangle(12, 8, 14, 8);
    EXPECT_EQ(lit(), (Points{{5, 5}, {10, 1}, {10, 2}, {10, 3}, {10, 4}, {12, 8}, {13, 8}, {14, 8}}));
}

TEST_F(Figures, RectangleClipsEachSide) {
    rectangle(-5, -5, 644, 484); // every side off the screen
    EXPECT_TRUE(lit().empty());
    // The left side at x -5 must vanish. Clamping the corner to the screen would wrongly draw it
    // at x 0, where only the ends of the top and bottom sides are expected.
    rectangle(-5, 470, 3, 479);
    Points expected;
    for (int x = 0; x <= 3; ++x)
        expected.insert({x, 470}), expected.insert({x, 479});
    for (int y = 470; y <= 479; ++y)
        expected.insert({3, y});
    EXPECT_EQ(lit(), expected);
}

struct BarCase {
    std::string name;
    int left, top, right, bottom;
    int x0, y0, x1, y1; // the filled area on screen, or x0 > x1 for none
};
void PrintTo(const BarCase& c, std::ostream* os) {
    *os << c.name;
}

class BarArea : public Screen, public ::testing::WithParamInterface<BarCase> {};

// OffScreen has x0 1 and x1 0, so the inner loop adds no points and the screen must stay empty.
TEST_P(BarArea, FillsBothCornersAndClips) {
    const BarCase& c = GetParam();
    setfillstyle(SOLID_FILL, MAGENTA);
    bar(c.left, c.top, c.right, c.bottom);
    Points expected;
    for (int y = c.y0; y <= c.y1; ++y)
        for (int x = c.x0; x <= c.x1; ++x)
            expected.insert({x, y});
    EXPECT_EQ(lit(), expected);
    // An empty case has no filled corner whose colour could be read.
    if (!expected.empty()) {
        EXPECT_EQ(at(c.x0, c.y0), MAGENTA);
    }
}

// Both corners are filled before clipping: ClippedBottomRight keeps x 637 to 639 and y 478 to 479,
// six pixels.
INSTANTIATE_TEST_SUITE_P(Bars, BarArea,
                         ::testing::Values(BarCase{"Inclusive", 10, 10, 12, 11, 10, 10, 12, 11},
                                           BarCase{"CornersSwapped", 12, 11, 10, 10, 10, 10, 12, 11},
                                           BarCase{"SinglePixel", 639, 479, 639, 479, 639, 479, 639, 479},
                                           BarCase{"ClippedTopLeft", -5, -5, 2, 1, 0, 0, 2, 1},
                                           BarCase{"ClippedBottomRight", 637, 478, 900, 900, 637, 478, 639, 479},
                                           BarCase{"WholeScreenAndMore", -1, -1, 640, 480, 0, 0, 639, 479},
                                           BarCase{"OffScreen", 640, 0, 700, 10, 1, 0, 0, 0}),
                         zelvane::test::case_name);

// An empty fill paints black whatever colour is passed with it, here red, and still overwrites
// what lies below.
TEST_F(Figures, EmptyFillClearsToTheBackground) {
    setfillstyle(SOLID_FILL, WHITE);
    bar(0, 0, 9, 9);
    setfillstyle(EMPTY_FILL, RED);
    bar(2, 2, 7, 7);
    EXPECT_EQ(at(2, 2), BLACK);
    EXPECT_EQ(at(1, 1), WHITE);
}

TEST_F(Figures, PatternFillIsAnchoredToTheScreen) {
    // Two bars side by side must continue one another's pattern.
    setfillstyle(LTSLASH_FILL, YELLOW);
    bar(0, 0, 5, 7);
    // The seam at x 6 is no multiple of eight, so an eight-pixel pattern restarted at each bar's
    // left edge would be out of step here.
    bar(6, 0, 15, 7);
    auto points = lit();
    // Clears the first picture, so that no leftover pixels can complete the second one.
    setfillstyle(EMPTY_FILL, 0);
    bar(0, 0, 15, 7);
    setfillstyle(LTSLASH_FILL, YELLOW);
    bar(0, 0, 15, 7);
    EXPECT_EQ(lit(), points);
    // Two empty sets would be equal too, so the pattern must have lit something.
    EXPECT_FALSE(points.empty());
}

TEST_F(Figures, PixelsOutsideTheScreenAreLeftOutAndReadAsZero) {
    putpixel(-1, 0, WHITE);
    putpixel(640, 0, WHITE);
    putpixel(0, 480, WHITE);
    putpixel(0, -1, WHITE);
    EXPECT_TRUE(lit().empty());
    // 0x1C keeps its low four bits, 1100, and reads back as 0x0C.
    putpixel(639, 479, 0x1C); // only the low four bits are a colour
    EXPECT_EQ(getpixel(639, 479), 0x0Cu);
    EXPECT_EQ(getpixel(640, 479), 0u);
}

// Leaving graphics mode must turn drawing calls into calls without effect, not failures.
TEST_F(Figures, NothingIsDrawnOutsideTheSixteenColourMode) {
    closegraph();
    putpixel(1, 1, WHITE);
    line(0, 0, 50, 0);
    bar(0, 0, 10, 10);
    EXPECT_TRUE(lit().empty());
}

// The counter may rise by more than one for a figure, so only lower bounds are checked: one step
// for the pixel and at least three for the three figures after it.
TEST_F(Figures, EveryDrawingBumpsTheGeneration) {
    auto before = video().generation.load();
    putpixel(3, 3, RED);
    auto after_pixel = video().generation.load();
    line(0, 0, 5, 5);
    bar(0, 0, 1, 1);
    rectangle(0, 0, 3, 3);
    EXPECT_GT(after_pixel, before);
    EXPECT_GE(video().generation.load(), after_pixel + 3);
}

} // namespace
} // namespace zelvane::testing
