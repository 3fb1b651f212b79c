// The window's geometry: integer scales with letterboxing, 4:3 when smaller than the screen, and
// window points back to screen pixels.
#include <gtest/gtest.h>

#include "view.h"
#include "zelvane/test/case_name.h"

using zelvane::display::default_scale;
using zelvane::display::picture_rect;
using zelvane::display::screen_point;

struct RectCase {
    const char* name;
    int window_w, window_h;
    int x, y, w, h;
};

class PictureRect : public testing::TestWithParam<RectCase> {};

// The numbers in each case are the window's size and then the rectangle expected in it, all in
// window pixels.
TEST_P(PictureRect, SitsCentredAtTheLargestWholeScale) {
    const RectCase& c = GetParam();
    const auto r = picture_rect(c.window_w, c.window_h);
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.w, c.w);
    EXPECT_EQ(r.h, c.h);
}

// The scale is rounded down and the rest is split between the two sides: 1919 x 1439 still gives
// scale 2, leaving 639 and 479, so the borders are 319 and 239. Below 640 x 480 the picture keeps
// 4:3 instead: 400 x 600 allows 400 x 300, centred at y 150.
INSTANTIATE_TEST_SUITE_P(Windows, PictureRect,
                         testing::Values(RectCase{"Exact", 640, 480, 0, 0, 640, 480},
                                         RectCase{"Double", 1280, 960, 0, 0, 1280, 960},
                                         RectCase{"WiderThanDouble", 1500, 960, 110, 0, 1280, 960},
                                         RectCase{"AlmostTriple", 1919, 1439, 319, 239, 1280, 960},
                                         RectCase{"SmallerNarrow", 400, 600, 0, 150, 400, 300},
                                         RectCase{"SmallerWide", 600, 300, 100, 0, 400, 300}),
                         zelvane::test::case_name);

// At scale 2 each screen pixel covers two window pixels after the border of 110: x 110 and 111
// both give 0, and 112 gives 1.
TEST(ScreenPoint, MapsWindowPointsToPixelsAndClampsOutside) {
    const zelvane::display::Rect r{110, 0, 1280, 960};
    EXPECT_EQ(screen_point(r, 110, 0), std::make_pair(0, 0));
    EXPECT_EQ(screen_point(r, 111, 1), std::make_pair(0, 0));
    EXPECT_EQ(screen_point(r, 112, 2), std::make_pair(1, 1));
    EXPECT_EQ(screen_point(r, 110 + 1279, 959), std::make_pair(639, 479));
    EXPECT_EQ(screen_point(r, 5, 2000), std::make_pair(0, 479)); // in the border: nearest edge
    EXPECT_EQ(screen_point(r, 1499, -40), std::make_pair(639, 0));
}

TEST(DefaultScale, LeavesRoomOnTheDesktop) {
    EXPECT_EQ(default_scale(1920, 1080), 2); // 3 x 480 = 1440 would not fit 1080
    EXPECT_EQ(default_scale(1280, 1024), 1); // 2 x 640 = 1280 leaves no room
    // Four times 480 is 1920 and fits into 2160, while five times would need 2400.
    EXPECT_EQ(default_scale(3840, 2160), 4);
    EXPECT_EQ(default_scale(800, 600), 1);
    // The scale never drops below 1 here, even on a desktop smaller than the picture.
    EXPECT_EQ(default_scale(320, 200), 1);
}
