// Two-dimensional drawing on an indexed canvas.
#include "zelvane/render/draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include "zelvane/test/case_name.h"

using namespace zelvane::render;

namespace {

// Draws shapes on small canvases that start at index 0 and checks them by counting the pixels of
// the drawn colour and probing a few positions. The count catches extra or lost pixels, while the
// probes catch a shape of the right size in the wrong place. Each check draws in a nonzero colour
// so that it stands out from the background.
int count(const Canvas& c, std::uint8_t v) {
    return static_cast<int>(std::count(c.pixels().begin(), c.pixels().end(), v));
}

TEST(Line, DrawsBothEndsAndFollowsItsPattern) {
    Canvas c(20, 20);
    line(c, {2, 3}, {12, 3}, 5);
    EXPECT_EQ(c.at(2, 3), 5);
    EXPECT_EQ(c.at(12, 3), 5);
    // Both ends count: x runs from 2 to 12, which is 11 pixels.
    EXPECT_EQ(count(c, 5), 11);

    Canvas d(20, 20);
    line(d, {0, 0}, {15, 0}, 5, 0xCCCC); // two on, two off
    EXPECT_EQ(d.at(0, 0), 5);
    EXPECT_EQ(d.at(1, 0), 5);
    EXPECT_EQ(d.at(2, 0), 0);
    EXPECT_EQ(count(d, 5), 8);
}

TEST(Clip, NothingIsDrawnOutsideTheClipOrTheCanvas) {
    Canvas c(10, 10);
    c.set_clip({2, 2, 4, 4});
    // The clip is position and size, so it covers 2 to 5 on both axes: 16 pixels, with (6,6) just
    // outside.
    fill_rect(c, {-5, -5}, {20, 20}, 3);
    EXPECT_EQ(count(c, 3), 16);
    EXPECT_EQ(c.at(2, 2), 3);
    EXPECT_EQ(c.at(6, 6), 0);
    c.reset_clip();
    line(c, {-100, 9}, {100, 9}, 4);
    EXPECT_EQ(count(c, 4), 10);
}

// Corners lie on pixel edges, while inside and outside name whole pixels. Corners at x 2 and 6
// therefore fill pixels 2 to 5.
struct PolygonCase {
    const char* name;
    std::vector<Point> corners;
    int pixels;
    Point inside, outside;
};
void PrintTo(const PolygonCase& c, std::ostream* os) {
    *os << c.name;
}

class Polygons : public ::testing::TestWithParam<PolygonCase> {};

TEST_P(Polygons, FillsThePixelsWhoseCentresLieInside) {
    const auto& p = GetParam();
    Canvas c(20, 20);
    fill_polygon(c, p.corners, 1);
    EXPECT_EQ(count(c, 1), p.pixels);
    EXPECT_EQ(c.at(p.inside.x, p.inside.y), 1);
    EXPECT_EQ(c.at(p.outside.x, p.outside.y), 0);
}

// The L is 4x4 plus 8x4, 48 pixels. The sliver has no width and covers no centre, yet must still
// give one pixel in each of its 10 rows.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Polygons,
    ::testing::Values(PolygonCase{"Rectangle", {{2, 2}, {6, 2}, {6, 5}, {2, 5}}, 12, {5, 4}, {6, 4}},
                      PolygonCase{"ClockwiseOrAnticlockwise", {{2, 5}, {6, 5}, {6, 2}, {2, 2}}, 12, {2, 2}, {2, 5}},
                      // an L: the notch at the top right stays empty
                      PolygonCase{"Concave", {{0, 0}, {4, 0}, {4, 4}, {8, 4}, {8, 8}, {0, 8}}, 48, {6, 6}, {6, 2}},
                      PolygonCase{"SliverKeepsOnePixelPerRow", {{5, 0}, {5, 10}, {5, 0}}, 10, {5, 5}, {6, 5}}),
    zelvane::test::case_name);

TEST(Circle, OutlineReachesItsRadiusAndDiscFillsIt) {
    Canvas c(21, 21);
    circle(c, {10, 10}, 6, 2);
    for (Point p : {Point{16, 10}, Point{4, 10}, Point{10, 4}, Point{10, 16}})
        EXPECT_EQ(c.at(p.x, p.y), 2);
    EXPECT_EQ(c.at(10, 10), 0);
    Canvas d(21, 21);
    fill_circle(d, {10, 10}, 6, 2);
    EXPECT_EQ(d.at(10, 10), 2);
    EXPECT_EQ(d.at(16, 10), 2);
    // (15,15) is 5 away on both axes, about 7.07 from the centre and so beyond radius 6.
    EXPECT_EQ(d.at(15, 15), 0);
}

TEST(Blit, LeavesTheTransparentColourOut) {
    Canvas src(3, 1);
    src.set(0, 0, 7);
    src.set(2, 0, 9);
    Canvas dst(5, 1, 4);
    blit(dst, src, 1, 0, std::uint8_t{0});
    EXPECT_EQ(dst.at(1, 0), 7);
    EXPECT_EQ(dst.at(2, 0), 4);
    EXPECT_EQ(dst.at(3, 0), 9);
    Canvas big = scaled(src, 2);
    EXPECT_EQ(big.width(), 6);
    EXPECT_EQ(big.at(1, 1), 7);
    EXPECT_EQ(big.at(5, 0), 9);
}

} // namespace
