// The mouse wrappers against the machine's driver: what each query copies into globax..globdx,
// which request registers each one sets, limits, position and the cursor shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mouse.h"
#include "screen_fixture.h"
#include "zelvane/input.h"
#include "zelvane/machine.h"
#include "zelvane/test/case_name.h"
#include "zelvane/test/toolkit_pointers.h"

using zelvane::MouseButton;

namespace {

// Starts each test with all three buttons up and a driver that has just been reset. Tests then act
// on the machine with move_pointer, press_mouse_button and release_mouse_button, call one of the
// wrappers, and read what it left in globax..globdx or in the driver's own state. The releases are
// needed because some tests, such as MouseButtons, end with buttons still held.
class MouseTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        zelvane::Machine& m = zelvane::machine();
        release_mouse_button(m, MouseButton::Left);
        release_mouse_button(m, MouseButton::Right);
        release_mouse_button(m, MouseButton::Middle);
        // Comes after the releases: MouseRelease expects a release count of 0 from its first
        // query, so the three above must not show up in it.
        reset_mouse();
    }
    zelvane::Machine& m() { return zelvane::machine(); }
};

struct ResetCase {
    const char* name;
    bool present;
    bool answered;
};

class MouseReset : public MouseTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(MouseReset, OnlyGlobaxTellsWhetherADriverAnswered) {
    const ResetCase& c = GetParam();
    // Changed only after SetUp has done its own reset, so the call below is the one that meets a
    // missing driver.
    m().hardware.mouse.present = c.present ? 1 : 0;
    // Three different values, so a register copied into the wrong global, or copied at all, shows
    // up below.
    globbx = 11;
    globcx = 22;
    globdx = 33;
    reset_mouse();
    // Put back before the checks; the globals already hold the outcome, and later tests need a
    // driver again.
    m().hardware.mouse.present = 1;
    EXPECT_EQ(globax != 0, c.answered);
    EXPECT_EQ(globbx, 11);
    EXPECT_EQ(globcx, 22);
    EXPECT_EQ(globdx, 33);
}

const ResetCase reset_cases[] = {
    {"DriverInstalled", true, true},
    {"NoDriver", false, false},
};

INSTANTIATE_TEST_SUITE_P(Machines, MouseReset, ::testing::ValuesIn(reset_cases), zelvane::test::case_name);

struct ButtonsCase {
    const char* name;
    std::vector<MouseButton> held;
    int globbx;
};

class MouseButtons : public MouseTest, public ::testing::WithParamInterface<ButtonsCase> {};

// Column 100 and row 50 differ, so swapped coordinates would fail. The return value must equal
// globdx, the row.
TEST_P(MouseButtons, MonitorReportsButtonsAndPositionAndReturnsTheRow) {
    const ButtonsCase& c = GetParam();
    move_pointer(m(), 100, 50);
    for (MouseButton b : c.held)
        press_mouse_button(m(), b);
    EXPECT_EQ(monitor_mouse(), 50);
    EXPECT_EQ(globbx, c.globbx);
    EXPECT_EQ(globcx, 100);
    EXPECT_EQ(globdx, 50);
}

// globbx is a bit mask: left 1, right 2, middle 4. Left and right together give 1 + 2 = 3, so a
// caller that wants left alone has to compare with 1, not test the bit.
const ButtonsCase buttons_cases[] = {
    {"NoneHeld", {}, 0},
    {"LeftAlone", {MouseButton::Left}, 1},
    {"LeftAndRightIsNotLeftAlone", {MouseButton::Left, MouseButton::Right}, 3},
    {"Middle", {MouseButton::Middle}, 4},
};

INSTANTIATE_TEST_SUITE_P(Buttons, MouseButtons, ::testing::ValuesIn(buttons_cases), zelvane::test::case_name);

// Right goes down at (10, 20) and again at (30, 40), then left at (200, 300). A query for right
// must give count 2 and the place of its last press, not the pointer's present place.
TEST_F(MouseTest, PushButtonCountsThePressesOfTheButtonItNames) {
    move_pointer(m(), 10, 20);
    press_mouse_button(m(), MouseButton::Right);
    release_mouse_button(m(), MouseButton::Right);
    move_pointer(m(), 30, 40);
    press_mouse_button(m(), MouseButton::Right);
    move_pointer(m(), 200, 300);
    press_mouse_button(m(), MouseButton::Left);
    inregs.x.cx = 1234; // a request register the query does not set

    // The return value is the row of that last right press, the same 40 that globdx receives.
    EXPECT_EQ(push_button(1), 40);
    EXPECT_EQ(globax, 3); // both buttons down now
    EXPECT_EQ(globbx, 2);
    EXPECT_EQ(globcx, 30);
    EXPECT_EQ(globdx, 40);
    EXPECT_EQ(inregs.x.cx, 1234);
    // The button number travels in bx, where 1 names the right button and 0 the left.
    EXPECT_EQ(inregs.x.bx, 1);

    // Left has its own count: one press, unaffected by the query for right.
    push_button(0);
    EXPECT_EQ(globbx, 1);
    EXPECT_EQ(globcx, 200);
    push_button(0); // the count starts again after each query
    EXPECT_EQ(globbx, 0);
}

class MouseRelease : public MouseTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

// The first query finds a press but no release, so it gives count 0 and position (0, 0) although
// the pointer is at (50, 60). The second finds the release at (150, 160). The outcome must be the
// same for every hor and ver.
TEST_P(MouseRelease, ReportsTheOriginUntilAReleaseWhateverHorAndVer) {
    auto [hor, ver] = GetParam();
    move_pointer(m(), 50, 60);
    press_mouse_button(m(), MouseButton::Left);
    release_button(0, hor, ver);
    EXPECT_EQ(globbx, 0);
    EXPECT_EQ(globcx, 0);
    EXPECT_EQ(globdx, 0);

    // Moves away from the press position, so that reporting (50, 60) instead of the release
    // position would fail.
    move_pointer(m(), 150, 160);
    release_mouse_button(m(), MouseButton::Left);
    release_button(0, hor, ver);
    EXPECT_EQ(globax, 0);
    EXPECT_EQ(globbx, 1);
    EXPECT_EQ(globcx, 150);
    EXPECT_EQ(globdx, 160);
}

INSTANTIATE_TEST_SUITE_P(Arguments, MouseRelease,
                         ::testing::Values(std::pair{0, 0}, std::pair{639, 479}, std::pair{-1, 32767}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // spaces and the minus of "Hor -1 Ver 32767" have to pass through
                             // identifier first.
                             return zelvane::test::identifier("Hor " + std::to_string(info.param.first) + " Ver " +
                                                              std::to_string(info.param.second));
                         });

// set_limits runs first, then the pointer is sent to (to_x, to_y); (x, y) is where monitor_mouse
// must report it.
struct LimitsCase {
    const char* name;
    void (*set_limits)();
    int to_x, to_y;
    int x, y;
};

class MouseLimits : public MouseTest, public ::testing::WithParamInterface<LimitsCase> {};

TEST_P(MouseLimits, ReportedPositionStaysInsideTheLimits) {
    const LimitsCase& c = GetParam();
    c.set_limits();
    move_pointer(m(), c.to_x, c.to_y);
    monitor_mouse();
    EXPECT_EQ(globcx, c.x);
    EXPECT_EQ(globdx, c.y);
}

void drawing_area() {
    max_hor(30, 290);
    max_ver(200, 420);
}

// Takes both minimums first and then both maximums, unlike the two calls in drawing_area, which
// take one axis each. Sending the pointer to (639, 0) must give (290, 200): x cut to its maximum,
// y raised to its minimum.
void drawing_area_at_once() {
    max_ver_hor(30, 200, 290, 420);
}

const LimitsCase limits_cases[] = {
    {"TopLeftCorner", drawing_area, 0, 0, 30, 200},
    {"BottomRightCorner", drawing_area, 639, 479, 290, 420},
    {"Inside", drawing_area, 100, 300, 100, 300},
    {"BothAxesAtOnce", drawing_area_at_once, 639, 0, 290, 200},
};

INSTANTIATE_TEST_SUITE_P(Limits, MouseLimits, ::testing::ValuesIn(limits_cases), zelvane::test::case_name);

TEST_F(MouseTest, PutMousePlacesThePointer) {
    put_mouse(100, 50);
    monitor_mouse();
    EXPECT_EQ(globcx, 100);
    EXPECT_EQ(globdx, 50);
}

// visible is a counter, not a flag. It goes from -1 to 0 on the show, to -2 after two hides, and
// back to -1 on the last show, so one show does not cancel two hides.
TEST_F(MouseTest, ShowAndHideNestAfterTheResetHidesThePointer) {
    EXPECT_EQ(m().hardware.mouse.visible, -1);
    show_mouse();
    EXPECT_EQ(m().hardware.mouse.visible, 0);
    hide_mouse();
    hide_mouse();
    show_mouse();
    EXPECT_EQ(m().hardware.mouse.visible, -1);
}

struct ShapeCase {
    const char* name;
    const unsigned short* table;
    int hot_x, hot_y;
    const zelvane::test::TextPicture* looks;
};

class MouseShape : public MouseTest, public ::testing::WithParamInterface<ShapeCase> {};

// What the pointer looks like once setcursor has given the driver a table, drawn by the monitor.
TEST_P(MouseShape, SetcursorShowsThePointerItsTableDraws) {
    const ShapeCase& c = GetParam();
    setcursor(c.hot_x, c.hot_y, c.table);
    // A reference into the driver's state, read after setcursor so that it holds the new shape.
    const zelvane::MouseShape& shape = m().hardware.mouse.shape;
    EXPECT_TRUE(zelvane::test::same_picture(zelvane::test::pointer_picture(shape, 6), *c.looks));
    EXPECT_EQ(shape.hot_x, c.hot_x);
    EXPECT_EQ(shape.hot_y, c.hot_y);
}

// The hot spot (7, 3) has two different non-zero values, so dropping or swapping them would fail
// where (0, 0) could not tell.
const ShapeCase shape_cases[] = {
    {"HandAtItsCorner", MouseCur4, 0, 0, &zelvane::test::kHand},
    {"HourglassWithAHotSpot", MouseCur1, 7, 3, &zelvane::test::kHourglass},
};

INSTANTIATE_TEST_SUITE_P(Shapes, MouseShape, ::testing::ValuesIn(shape_cases), zelvane::test::case_name);

} // namespace
