// The click helper against the machine's driver: what the user did with the buttons before the
// look, and whether the look reports a click and where.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mouse.h"
#include "mouseclick.h"
#include "screen_fixture.h"
#include "zelvane/input.h"
#include "zelvane/machine.h"

using zelvane::MouseButton;

namespace {

// One thing the user does: move to (x, y), or press or release a button.
struct Act {
    // Forget is no user action: it makes the test call forgetclicks at that point of the sequence.
    // Move uses only x and y; Press and Release use only button and happen wherever the last Move
    // left the pointer.
    enum Kind { Move, Press, Release, Forget } kind;
    int x = 0, y = 0;
    MouseButton button = MouseButton::Left;
};
Act move(int x, int y) {
    return {Act::Move, x, y};
}
// The two zeros merely fill x and y, which a press ignores.
Act press(MouseButton b = MouseButton::Left) {
    return {Act::Press, 0, 0, b};
}
Act release(MouseButton b = MouseButton::Left) {
    return {Act::Release, 0, 0, b};
}
const Act forget{Act::Forget};

// x and y are compared only when click is true; otherwise the outputs must stay as they were.
struct ClickCase {
    const char* name;
    std::vector<Act> acts; // before the look; Forget stands for the wait beginning
    bool click;
    int x, y;
};

// Leaves forgetclicks to the tests, since where it falls among the presses is part of what they
// check.
class ClickTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        for (MouseButton b : {MouseButton::Left, MouseButton::Right, MouseButton::Middle})
            release_mouse_button(zelvane::machine(), b);
        reset_mouse();
    }
};

class LeftClick : public ClickTest, public ::testing::WithParamInterface<ClickCase> {};

// Replays the acts in order, then looks twice. The first look must match the case; the second must
// return 0, because the first has used up the press.
TEST_P(LeftClick, ReportsAPressCountedSinceTheWaitBeganAtItsRecordedPosition) {
    const ClickCase& c = GetParam();
    zelvane::Machine& m = zelvane::machine();
    for (const Act& a : c.acts) {
        switch (a.kind) {
        case Act::Move:
            move_pointer(m, a.x, a.y);
            break;
        case Act::Press:
            press_mouse_button(m, a.button);
            break;
        case Act::Release:
            release_mouse_button(m, a.button);
            break;
        case Act::Forget:
            forgetclicks();
            break;
        }
    }
    // Distinct markers in the globals and the request record: leftclick may query the driver, but
    // the checks at the end require these to read as before.
    globax = 1, globbx = 2, globcx = 3, globdx = 4;
    inregs.x.ax = 11, inregs.x.bx = 12;
    // No case expects -1 as a position, so a value still at -1 shows that leftclick did not write
    // through the pointer.
    int x = -1, y = -1;
    EXPECT_EQ(leftclick(&x, &y), c.click ? 1 : 0);
    EXPECT_EQ(x, c.click ? c.x : -1);
    EXPECT_EQ(y, c.click ? c.y : -1);
    EXPECT_EQ(leftclick(&x, &y), 0) << "a press counts once";
    // the programs' globals and request record are theirs
    EXPECT_EQ(globax, 1);
    EXPECT_EQ(globbx, 2);
    EXPECT_EQ(globcx, 3);
    EXPECT_EQ(globdx, 4);
    EXPECT_EQ(inregs.x.ax, 11);
    EXPECT_EQ(inregs.x.bx, 12);
}

// A press counts if it came after forget, even when the button is up again by the time of the
// look, and it is reported where it went down: pressed at (100, 50) and released at (300, 400)
// gives (100, 50). A button held since before forget counts only after being released and pressed
// anew. Another button still down at the look, as in LeftWhileRightHeld, suppresses the click.
const ClickCase click_cases[] = {
    {"NothingDone", {forget}, false, 0, 0},
    {"QuickClickAlreadyReleased", {forget, move(100, 50), press(), release()}, true, 100, 50},
    {"QuickClickReleasedElsewhere", {forget, move(100, 50), press(), move(300, 400), release()}, true, 100, 50},
    {"PressStillHeld", {forget, move(7, 8), press()}, true, 7, 8},
    {"TwoQuickClicksGiveTheLast", {forget, move(1, 2), press(), release(), move(5, 6), press(), release()}, true, 5, 6},
    {"HeldFromBeforeTheWait", {move(100, 50), press(), forget}, false, 0, 0},
    {"HeldFromBeforeTheWaitAndReleased", {move(100, 50), press(), forget, release()}, false, 0, 0},
    {"ReleasedAndPressedAgain", {move(100, 50), press(), forget, release(), move(9, 9), press()}, true, 9, 9},
    {"RightButton", {forget, press(MouseButton::Right), release(MouseButton::Right)}, false, 0, 0},
    {"MiddleButton", {forget, press(MouseButton::Middle), release(MouseButton::Middle)}, false, 0, 0},
    {"LeftWhileRightHeld", {forget, press(MouseButton::Right), press(), release()}, false, 0, 0},
    {"LeftAfterRightReleased",
     {forget, press(MouseButton::Right), release(MouseButton::Right), move(4, 4), press()},
     true,
     4,
     4},
};

// The names are used unchanged, so each must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Acts, LeftClick, ::testing::ValuesIn(click_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first look sees both buttons down, returns 0 and uses up the left press. Letting go of
// right, and then of left, must not bring that press back, so all three looks return 0 and x stays
// -1.
TEST_F(ClickTest, ALeftPressSeenWhileTheRightButtonIsDownIsNotKeptForLater) {
    zelvane::Machine& m = zelvane::machine();
    forgetclicks();
    press_mouse_button(m, MouseButton::Right);
    press_mouse_button(m, MouseButton::Left);
    int x = -1, y = -1;
    EXPECT_EQ(leftclick(&x, &y), 0);
    // Right goes up while left stays down: a look that only checked for left being held would
    // report a click here.
    release_mouse_button(m, MouseButton::Right);
    EXPECT_EQ(leftclick(&x, &y), 0) << "the left button held on is the same press";
    release_mouse_button(m, MouseButton::Left);
    EXPECT_EQ(leftclick(&x, &y), 0);
    EXPECT_EQ(x, -1);
}

} // namespace
