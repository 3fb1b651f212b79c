// The int 33h driver: reset, the show/hide counter, queries with their press and release
// records, limits and the cursor shape.
#include "machine_fixture.h"
#include "services.h"
#include "zelvane/input.h"

#include <vector>
#include "zelvane/test/case_name.h"
#include "zelvane/test/pointer.h"

namespace zelvane {
namespace {

using testing::call;

// Calls int 33h through registers as a DOS program would, while the pointer and buttons are moved
// from outside by the input functions. Both sides meet in the machine's mouse record, which
// several tests read directly for state the registers don't report. Most tests begin with function
// 0, so that counts, limits and visibility start from known values.
class MouseTest : public testing::MachineTest {
  protected:
    // Carries only AX to DX. Functions that need ES, SI or DI fill their own REGS and call int86
    // or int86x.
    REGS mouse(unsigned ax, unsigned bx = 0, unsigned cx = 0, unsigned dx = 0) { return call(0x33, ax, bx, cx, dx); }
    // The move comes first because a press or release is recorded at the place where the pointer
    // stands. One call leaves one press and one release on the button, and the button up.
    void click_at(int x, int y, MouseButton b = MouseButton::Left) {
        move_pointer(m(), x, y);
        press_mouse_button(m(), b);
        release_mouse_button(m(), b);
    }
};

TEST_F(MouseTest, ResetAnswersPresentAndRestoresDefaults) {
    // leave every piece of driver state changed, then reset
    mouse(0x07, 30, 290);
    mouse(0x08, 200, 420);
    click_at(100, 300);
    mouse(0x01);
    std::array<std::uint16_t, 32> table{};
    table.fill(0x1234);
    REGS in{};
    SREGS seg{};
    in.x.ax = 9;
    // Function 9 reads its table from ES:DX, so the address is split into segment and offset and
    // the call goes through int86x, which takes segment registers.
    seg.es = FP_SEG(table.data());
    in.x.dx = FP_OFF(table.data());
    int86x(0x33, &in, &in, &seg);

    REGS r = mouse(0x00);
    EXPECT_EQ(r.x.ax, 0xFFFF);
    // FFFFh in AX says that a driver is there; BX is its number of buttons.
    EXPECT_EQ(r.x.bx, 3);
    const MouseDriver& d = m().hardware.mouse;
    // The counter rests at -1, one show short of 0, where the pointer becomes visible. The
    // position below is the middle of the 640x480 screen: 640 / 2 and 480 / 2.
    EXPECT_EQ(d.visible, -1);
    EXPECT_EQ(d.x, 320);
    EXPECT_EQ(d.y, 240);
    EXPECT_EQ(std::vector<int>({d.min_x, d.max_x, d.min_y, d.max_y}), std::vector<int>({0, 639, 0, 479}));
    // The click above left a press and a release on button 0, so these zeros come from the reset.
    EXPECT_EQ(d.press[0].count, 0);
    EXPECT_EQ(d.release[0].count, 0);
    EXPECT_EQ(d.shape.screen_mask, default_mouse_shape().screen_mask);
    EXPECT_EQ(d.shape.cursor_mask, default_mouse_shape().cursor_mask);
}

// The driver's own arrow as the monitor shows it: a black outline, white inside, the screen
// showing through around it, its tip the hot spot.
TEST_F(MouseTest, DefaultArrowLooksLikeAnArrowWithItsTipAtTheHotSpot) {
    const MouseShape& arrow = default_mouse_shape();
    // clang-format off
    EXPECT_TRUE(zelvane::test::same_picture(zelvane::test::pointer_picture(arrow, 6), {
        "#...............",
        "##..............",
        "#O#.............",
        "#OO#............",
        "#OOO#...........",
        "#OOOO#..........",
        "#OOOOO#.........",
        "#OOOOOO#........",
        "#OOOOOOO#.......",
        "#OOOOOO####.....",
        "#OO#OO#.........",
        "#O#.#OO#........",
        "##..#OO#........",
        "#....#OO#.......",
        ".....#OO#.......",
        "......##........",
    }));
    // clang-format on
    EXPECT_EQ(arrow.hot_x, 0);
    EXPECT_EQ(arrow.hot_y, 0);
}

// A machine with no mouse driver behind int 33h. A program notices it by AX: function 0 goes in as
// 0 and would come back as FFFFh if a driver answered.
class MouseWithoutDriverTest : public testing::MachineTest {
  protected:
    MouseWithoutDriverTest() : MachineTest({.mouse = false, .time_scale = 0}) {}
};

TEST_F(MouseWithoutDriverTest, ResetIsNotAnsweredAndRegistersKeepTheirValues) {
    // the toolkit's reset receives the reply into its own request record
    REGS regs{};
    regs.x.ax = 0;
    // Each register gets its own value, so one that is cleared or swapped on the way shows up.
    regs.x.bx = 0x1111;
    regs.x.cx = 0x2222;
    regs.x.dx = 0x3333;
    int86(0x33, &regs, &regs);
    EXPECT_EQ(regs.x.ax, 0);
    EXPECT_EQ(regs.x.bx, 0x1111);
    EXPECT_EQ(regs.x.cx, 0x2222);
    EXPECT_EQ(regs.x.dx, 0x3333);

    // BX starts out different here, so reading 1111h afterwards proves that the input registers
    // were copied into the reply.
    REGS out{};
    out.x.bx = 0x7777;
    int86(0x33, &regs, &out); // a separate reply record gets what went in, as from the processor
    EXPECT_EQ(out.x.bx, 0x1111);
}

struct VisibilityCase {
    const char* name;
    std::vector<unsigned> calls; // driver functions after a reset
    int counter;
    // GoogleTest prints a parameter with this operator, so a failure shows the case's name instead
    // of raw bytes.
    friend std::ostream& operator<<(std::ostream& os, const VisibilityCase& c) { return os << c.name; }
};

class MouseVisibilityTest : public MouseTest, public ::testing::WithParamInterface<VisibilityCase> {};

// A show adds one but stops at 0; a hide takes one away and goes on below -1. After the reset, {1,
// 2, 2, 1} runs 0, -1, -2, -1 and ends hidden. In {1, 1, 2} the second show is lost at 0, so a
// single hide gives -1.
TEST_P(MouseVisibilityTest, ShowAndHideNest) {
    mouse(0x00);
    for (unsigned f : GetParam().calls)
        mouse(f);
    EXPECT_EQ(m().hardware.mouse.visible, GetParam().counter);
}

INSTANTIATE_TEST_SUITE_P(Counter, MouseVisibilityTest,
                         ::testing::Values(VisibilityCase{"HiddenAfterReset", {}, -1},
                                           VisibilityCase{"ShowAfterReset", {1}, 0},
                                           VisibilityCase{"ShowNeverGoesAboveZero", {1, 1, 1}, 0},
                                           VisibilityCase{"ShowsOnlyWhenEveryHideIsMatched", {1, 2, 2, 1}, -1},
                                           VisibilityCase{"ExtraShowsDoNotCancelLaterHides", {1, 1, 2}, -1},
                                           VisibilityCase{"HidesNestAfterReset", {2, 2, 1, 1, 1}, 0}),
                         zelvane::test::case_name);

TEST_F(MouseTest, PositionAndButtonsReportedByFunction3) {
    mouse(0x00);
    EXPECT_EQ(mouse(0x03).x.bx, 0);
    move_pointer(m(), 17, 400);
    press_mouse_button(m(), MouseButton::Left);
    REGS r = mouse(0x03);
    // BX is a bit mask, 1 for left and 2 for right, so holding both gives 3.
    EXPECT_EQ(r.x.bx, 1);
    EXPECT_EQ(r.x.cx, 17);
    EXPECT_EQ(r.x.dx, 400);
    press_mouse_button(m(), MouseButton::Right);
    EXPECT_EQ(mouse(0x03).x.bx, 3); // left and right together are not "left alone"
}

TEST_F(MouseTest, PressRecordCountsSinceLastQueryAndKeepsLastPosition) {
    mouse(0x00);
    click_at(10, 20);
    click_at(30, 40);
    move_pointer(m(), 50, 60);
    press_mouse_button(m(), MouseButton::Left); // still down
    // Function 5 takes the button number in BX. It answers with the buttons now held in AX, the
    // presses since the last query in BX and the place of the last press in CX and DX. Two clicks
    // and the press still held make 3, the last at (50, 60).
    REGS r = mouse(0x05, 0);
    EXPECT_EQ(r.x.ax, 1);
    EXPECT_EQ(r.x.bx, 3);
    EXPECT_EQ(r.x.cx, 50);
    EXPECT_EQ(r.x.dx, 60);
    r = mouse(0x05, 0);
    EXPECT_EQ(r.x.bx, 0);              // cleared by the query
    EXPECT_EQ(r.x.cx, 50);             // the position stays
    EXPECT_EQ(mouse(0x05, 1).x.bx, 0); // the right button saw nothing
}

TEST_F(MouseTest, ReleaseBeforeAnyReleaseReportsOrigin) {
    mouse(0x00);
    move_pointer(m(), 100, 300);
    press_mouse_button(m(), MouseButton::Left);
    // Releases have their own position. The pointer stands at (100, 300) and the press happened
    // there, yet function 6 must report zeros until a first release.
    REGS r = mouse(0x06, 0);
    EXPECT_EQ(r.x.bx, 0);
    EXPECT_EQ(r.x.cx, 0);
    EXPECT_EQ(r.x.dx, 0);
    move_pointer(m(), 120, 310);
    release_mouse_button(m(), MouseButton::Left);
    r = mouse(0x06, 0);
    EXPECT_EQ(r.x.ax, 0);
    EXPECT_EQ(r.x.bx, 1);
    EXPECT_EQ(r.x.cx, 120);
    EXPECT_EQ(r.x.dx, 310);
    mouse(0x00); // a reset forgets the release again
    // A query clears only the count and leaves the position standing, so 120 turning into 0 is the
    // reset's work.
    EXPECT_EQ(mouse(0x06, 0).x.cx, 0);
}

// Only a change of the button's state counts. The second press finds it down and the second
// release finds it up, so both records end at 1 and not 2.
TEST_F(MouseTest, PressOfAHeldButtonIsNotCountedAgain) {
    mouse(0x00);
    press_mouse_button(m(), MouseButton::Left);
    press_mouse_button(m(), MouseButton::Left);
    release_mouse_button(m(), MouseButton::Left);
    release_mouse_button(m(), MouseButton::Left);
    EXPECT_EQ(mouse(0x05, 0).x.bx, 1);
    EXPECT_EQ(mouse(0x06, 0).x.bx, 1);
}

// A tap puts both records in at once: the first look after it sees the button up with one press
// and one release at the tap's position; a tap on a held button is only its release.
TEST_F(MouseTest, TapCountsAPressAndARelease) {
    mouse(0x00);
    move_pointer(m(), 70, 80);
    tap_mouse_button(m(), MouseButton::Right);
    REGS press = mouse(0x05, 1);
    EXPECT_EQ(press.x.ax, 0);
    EXPECT_EQ(press.x.bx, 1);
    EXPECT_EQ(press.x.cx, 70);
    EXPECT_EQ(press.x.dx, 80);
    REGS release = mouse(0x06, 1);
    EXPECT_EQ(release.x.bx, 1);
    EXPECT_EQ(release.x.cx, 70);
    EXPECT_EQ(release.x.dx, 80);

    press_mouse_button(m(), MouseButton::Left);
    // Empties the press count, so that whatever the tap adds stands alone: no press, as the button
    // was already down, and one release that leaves it up.
    mouse(0x05, 0);
    tap_mouse_button(m(), MouseButton::Left);
    EXPECT_EQ(mouse(0x05, 0).x.bx, 0);
    EXPECT_EQ(mouse(0x06, 0).x.bx, 1);
    EXPECT_EQ(mouse(0x03).x.bx, 0);
}

TEST_F(MouseTest, RecordOfAButtonThatDoesNotExistIsEmpty) {
    mouse(0x00);
    click_at(5, 5);
    // The click gave the left button a real record at (5, 5). An answer taken from that record
    // would show 1 and 5 here; an unknown button number must give zeros.
    REGS r = mouse(0x05, 7);
    EXPECT_EQ(r.x.bx, 0);
    EXPECT_EQ(r.x.cx, 0);
}

struct LimitCase {
    const char* name;
    // The bounds are signed, may come in either order and may lie off the screen.
    int min_x, max_x, min_y, max_y;       // as passed to functions 7 and 8
    int start_x, start_y;                 // pointer before the limits are set
    int want_x, want_y;                   // pointer afterwards
    int move_x, move_y, moved_x, moved_y; // a later move and where it lands
    friend std::ostream& operator<<(std::ostream& os, const LimitCase& c) { return os << c.name; }
};

class MouseLimitTest : public MouseTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(MouseLimitTest, PointerStaysInsideLimits) {
    const LimitCase& c = GetParam();
    mouse(0x00);
    mouse(0x01); // shown, so that where it stands is part of the screen
    move_pointer(m(), c.start_x, c.start_y);
    // Read after the show and the move, since both may change the generation themselves. A
    // difference further down then comes from the limit calls.
    const auto shown = m().hardware.video.generation.load();
    // A negative bound travels as a 16-bit pattern, -50 as FFCEh. The results are cast to short
    // below so that a negative position would be seen as one.
    mouse(0x07, 0, static_cast<unsigned>(c.min_x), static_cast<unsigned>(c.max_x));
    mouse(0x08, 0, static_cast<unsigned>(c.min_y), static_cast<unsigned>(c.max_y));
    REGS r = mouse(0x03);
    EXPECT_EQ(static_cast<short>(r.x.cx), c.want_x);
    EXPECT_EQ(static_cast<short>(r.x.dx), c.want_y);
    // the window redraws the pointer where the limits put it, and only then
    EXPECT_EQ(m().hardware.video.generation.load() != shown, c.want_x != c.start_x || c.want_y != c.start_y);
    move_pointer(m(), c.move_x, c.move_y);
    r = mouse(0x03);
    EXPECT_EQ(static_cast<short>(r.x.cx), c.moved_x);
    EXPECT_EQ(static_cast<short>(r.x.dx), c.moved_y);
}

// In the second case x = 320 is pulled to 290 while y = 240 lies within 200 to 420 and stays; the
// later move to (0, 479) lands on (30, 420). Bounds 290 and 30 work as 30 to 290, so (5, 5)
// becomes (30, 200). Bounds -50 and 900 are cut to 0 and 639, where the move to x = 5000 ends.
INSTANTIATE_TEST_SUITE_P(
    Limits, MouseLimitTest,
    ::testing::Values(LimitCase{"InsideStaysPut", 30, 290, 200, 420, 100, 300, 100, 300, 639, 0, 290, 200},
                      LimitCase{"OutsideMovesToNearestEdge", 30, 290, 200, 420, 320, 240, 290, 240, 0, 479, 30, 420},
                      LimitCase{"SwappedBoundsAreTakenInOrder", 290, 30, 420, 200, 5, 5, 30, 200, 300, 300, 290, 300},
                      LimitCase{"BoundsBeyondTheScreenStopAtItsEdge", -50, 900, -1, 700, 10, 10, 10, 10, 5000, -5000,
                                639, 0}),
    zelvane::test::case_name);

TEST_F(MouseTest, SetPositionIsClampedAndTellsTheDisplay) {
    mouse(0x00);
    const auto hidden = m().hardware.video.generation.load();
    mouse(0x04, 0, 200, 60);
    EXPECT_EQ(m().hardware.video.generation.load(), hidden) << "a hidden pointer changes nothing on the screen";
    mouse(0x01);
    // Taken again because showing the pointer may change the generation too; the check below is
    // about the move alone.
    const auto shown = m().hardware.video.generation.load();
    mouse(0x04, 0, 100, 50);
    REGS r = mouse(0x03);
    EXPECT_EQ(r.x.cx, 100);
    EXPECT_EQ(r.x.dx, 50);
    EXPECT_NE(m().hardware.video.generation.load(), shown);
    mouse(0x07, 0, 30, 290);
    // Function 4 obeys the limits just set: x = 0 lies below 30 and lands on it.
    mouse(0x04, 0, 0, 50);
    EXPECT_EQ(mouse(0x03).x.cx, 30);
}

TEST_F(MouseTest, GraphicsCursorTakesTheTableThroughEsDx) {
    mouse(0x00);
    std::array<std::uint16_t, 32> table{};
    // Each word tells its own index: word 15 is 0F0Fh, word 16 is 1010h, word 31 is 1F1Fh. The
    // checks below thus prove that the first 16 words go to the screen mask and the last 16 to the
    // cursor mask.
    for (int i = 0; i < 32; ++i)
        table[i] = static_cast<std::uint16_t>(0x0101 * i);
    REGS in{};
    SREGS seg{};
    in.x.ax = 9;
    in.x.bx = 3;
    // The hot spot is signed: -2 goes in as FFFEh and must come out as -2.
    in.x.cx = static_cast<unsigned short>(-2);
    in.x.dx = FP_OFF(table.data());
    seg.es = FP_SEG(table.data());
    int86x(0x33, &in, &in, &seg);
    const MouseShape& s = m().hardware.mouse.shape;
    EXPECT_EQ(s.hot_x, 3);
    EXPECT_EQ(s.hot_y, -2);
    EXPECT_EQ(s.screen_mask[0], 0x0000);
    EXPECT_EQ(s.screen_mask[15], 0x0F0F);
    EXPECT_EQ(s.cursor_mask[0], 0x1010);
    EXPECT_EQ(s.cursor_mask[15], 0x1F1F);
}

TEST_F(MouseTest, RatioIsStoredAndHiddenAreaChangesNothing) {
    mouse(0x00);
    move_pointer(m(), 200, 100);
    mouse(0x0F, 0, 4, 4);
    EXPECT_EQ(m().hardware.mouse.mickeys_x, 4);
    EXPECT_EQ(m().hardware.mouse.mickeys_y, 4);
    // The area's corners go in CX, DX and SI, DI, which mouse() can't load. It spans the whole
    // screen and so covers the pointer at (200, 100), yet the counter must stay at -1 and the
    // position unchanged.
    REGS in{};
    in.x.ax = 0x10;
    in.x.cx = 0;
    in.x.dx = 0;
    in.x.si = 639;
    in.x.di = 479;
    int86(0x33, &in, &in);
    EXPECT_EQ(m().hardware.mouse.visible, -1);
    REGS r = mouse(0x03);
    EXPECT_EQ(r.x.cx, 200);
    EXPECT_EQ(r.x.dx, 100);
}

} // namespace
} // namespace zelvane
