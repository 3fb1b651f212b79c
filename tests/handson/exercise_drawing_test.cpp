// The exercise's drawing steps: the box dragged on a plain TOP view and what it leaves, and how a
// press reaches the steps whether tapped, clicked or held.
#include "exercise_fixture.h"

namespace {

using namespace exercise;

// ---------------------------------------------------------------------------------------------
// The box step, on a plain TOP view: what the drag shows and what it leaves.

struct BoxDrag {
    const char* name;
    Point press;
    std::vector<Point> path; // the last point is where the button comes up
    friend std::ostream& operator<<(std::ostream& os, const BoxDrag& c) { return os << c.name; }
};

class HandsonBox : public Handson, public testing::WithParamInterface<BoxDrag> {};

TEST_P(HandsonBox, LeavesExactlyTheBoxInDarkGrey) {
    const BoxDrag& c = GetParam();
    plain_pictures();
    auto s = start({"-wmz", "-ns"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(steps(*s, joined({{"idle"}, repeat(kAdvance, 7)})));
    const std::vector<std::uint8_t> before = screen(*s);

    // hovering: the crosshair follows the pointer, and nothing is removed where none was drawn
    ASSERT_TRUE(steps(*s, {"move " + str(c.press), "idle"}));
    EXPECT_TRUE(shows(*s, kArea, [&](int x, int y) { return on_crosshair(c.press, x, y) ? 0 : 7; }));
    EXPECT_TRUE(unchanged_outside(before, screen(*s), {kArea}));

    // dragging: the crosshair is gone and only the band to the pointer shows (white XOR grey)
    ASSERT_TRUE(steps(*s, {"press", "idle"}));
    for (Point p : c.path)
        ASSERT_TRUE(steps(*s, {"move " + str(p), "idle"}));
    const Point end = clamped(c.path.empty() ? c.press : c.path.back());
    EXPECT_EQ(s->machine().hardware.mouse.x, end.x);
    EXPECT_EQ(s->machine().hardware.mouse.y, end.y);
    // (when the pointer never moved no band was drawn)
    EXPECT_TRUE(
        shows(*s, kArea, [&](int x, int y) { return !c.path.empty() && on_outline(c.press, end, x, y) ? 8 : 7; }));

    // released: the box in colour 8, under the thickness step's first crosshair
    ASSERT_TRUE(steps(*s, {"release", "idle"}));
    EXPECT_TRUE(shows_caption(*s, 8));
    const Point cross{s->machine().hardware.mouse.x, s->machine().hardware.mouse.y};
    EXPECT_TRUE(shows(*s, kArea, [&](int x, int y) {
        const int box = on_outline(c.press, end, x, y) ? 8 : 7;
        return on_crosshair(cross, x, y) ? box ^ 7 : box;
    }));
    EXPECT_TRUE(unchanged_outside(before, screen(*s), {kArea, kCaptionRows}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandsonBox,
    testing::Values(BoxDrag{"DownAndRight", {100, 250}, {{150, 300}, {180, 310}, {220, 380}}},
                    BoxDrag{"UpAndLeft", {220, 380}, {{150, 300}, {130, 330}, {100, 250}}},
                    BoxDrag{"ClickWithoutMovingGivesAPoint", {150, 300}, {}},
                    BoxDrag{"BackOverTheAnchorKeepsNoTrace", {150, 300}, {{200, 350}, {150, 300}, {120, 260}}},
                    BoxDrag{"PointerHeldInsideTheArea", {250, 400}, {{600, 470}, {-20, 5}}}),
    zelvane::test::case_name);

// How the learner's press reaches the drawing steps: tapped (press and release both before a
// look), clicked (each half seen by a look of its own) or held and dragged.  Either way the box
// and the line run between where the press and the release were recorded.
enum class Gesture { Tap, Click, Held };

struct DrawCase {
    const char* name;
    Gesture gesture;
    friend std::ostream& operator<<(std::ostream& os, const DrawCase& c) { return os << c.name; }
};

std::vector<std::string> gesture(Gesture g, Point from, Point to) {
    switch (g) {
    case Gesture::Tap:
        return {"tap " + str(from), "idle"};
    case Gesture::Click:
        return {"click " + str(from), "idle"};
    case Gesture::Held:
        return drag(from, {to});
    }
    return {};
}

class HandsonDrawing : public Handson, public testing::WithParamInterface<DrawCase> {};

TEST_P(HandsonDrawing, BoxAndLineRunFromThePressToTheRelease) {
    const Gesture g = GetParam().gesture;
    plain_pictures();
    auto s = start({"-wmz", "-ns"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(steps(*s, joined({{"idle"}, repeat(kAdvance, 7)})));
    const Point press{100, 250}, release = g == Gesture::Held ? Point{200, 350} : press;
    ASSERT_TRUE(steps(*s, gesture(g, press, release)));
    EXPECT_TRUE(shows_caption(*s, 8));
    const Point cross{s->machine().hardware.mouse.x, s->machine().hardware.mouse.y};
    EXPECT_TRUE(shows(*s, kArea, [&](int x, int y) {
        const int box = on_outline(press, release, x, y) ? 8 : 7;
        return on_crosshair(cross, x, y) ? box ^ 7 : box;
    }));
    // the line in a strip of the area that the result window leaves in view
    ASSERT_TRUE(steps(*s, gesture(g, {40, 300}, {60, 300})));
    EXPECT_TRUE(shows_caption(*s, 10));
    EXPECT_TRUE(shows(*s, Rect{kLeft, 290, 67, 310}, [&](int x, int y) {
        return y == 300 && x >= 40 && x <= (g == Gesture::Held ? 60 : 40) ? 8 : 7;
    }));
}

INSTANTIATE_TEST_SUITE_P(Gestures, HandsonDrawing,
                         testing::Values(DrawCase{"Tap", Gesture::Tap}, DrawCase{"Click", Gesture::Click},
                                         DrawCase{"Held", Gesture::Held}),
                         zelvane::test::case_name);

// The press that ends the last caption is no press of the box step, whether its release comes
// before the step looks (a tap) or over the drawing area once the step is there (a click): it
// draws no box, and the crosshair waits where the mouse's reset put it.
struct LastCaptionEnd {
    const char* name;
    std::vector<std::string> steps; // from the start to the box step
};

std::ostream& operator<<(std::ostream& os, const LastCaptionEnd& c) {
    return os << c.name;
}

const LastCaptionEnd kLastCaptionEnds[] = {
    {"Tap", joined({{"idle"}, repeat({"tap 400 300", "idle"}, 6), {"tap 150 300", "idle"}})},
    {"Click", joined({{"idle"}, repeat(kAdvance, 6), {"move 150 300", "press", "idle", "release", "idle"}})},
};

class HandsonLastCaption : public Handson, public testing::WithParamInterface<LastCaptionEnd> {};

TEST_P(HandsonLastCaption, ThePressThatEndsItDoesNotEndTheBox) {
    plain_pictures();
    auto s = start({"-wmz", "-ns"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(steps(*s, GetParam().steps));
    EXPECT_TRUE(shows_caption(*s, 7));
    const Point cross{s->machine().hardware.mouse.x, s->machine().hardware.mouse.y};
    EXPECT_TRUE(shows(*s, kArea, [&](int x, int y) { return on_crosshair(cross, x, y) ? 0 : 7; }));
}

INSTANTIATE_TEST_SUITE_P(Gestures, HandsonLastCaption, testing::ValuesIn(kLastCaptionEnds), zelvane::test::case_name);

// A press and its release that both come before the step's first look at the buttons: no pass
// ever sees the button down, yet the crosshair goes and the point is where the click was.
TEST(HandsonInProcess, ClickBeforeTheFirstLookGivesThePointAndNoCrosshair) {
    int driver = VGA, mode = VGAHI;
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    setfillstyle(SOLID_FILL, 7);
    bar(0, 0, 639, 479);
    reset_mouse();
    max_hor(kLeft, kRight);
    max_ver(kTop, kBottom);
    zelvane::Machine& m = zelvane::machine();
    zelvane::move_pointer(m, 150, 300);
    zelvane::press_mouse_button(m, zelvane::MouseButton::Left);
    zelvane::release_mouse_button(m, zelvane::MouseButton::Left);

    drawbox();
    int bad = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int want = x == 150 && y == 300 ? 8 : 7;
            if (m.hardware.video.memory[static_cast<std::size_t>(y) * kWidth + x] != want) ++bad;
        }
    EXPECT_EQ(bad, 0) << "pixels other than the point at (150, 300) changed";
}

TEST_F(Handson, RightButtonMovesNothingAndDoesNotEndTheBox) {
    plain_pictures();
    auto s = start({"-wmz", "-ns"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(steps(*s, joined({{"idle"}, repeat(kAdvance, 7), {"move 100 250", "idle"}})));
    const auto crosshair_at = [](Point c) { return [c](int x, int y) { return on_crosshair(c, x, y) ? 0 : 7; }; };

    ASSERT_TRUE(steps(*s, {"press right", "idle", "move 200 350", "idle"}));
    EXPECT_TRUE(shows(*s, kArea, crosshair_at({100, 250})));
    // once it is up the crosshair catches up with the pointer: the step goes on
    ASSERT_TRUE(steps(*s, {"release right", "idle"}));
    EXPECT_TRUE(shows_caption(*s, 7));
    EXPECT_TRUE(shows(*s, kArea, crosshair_at({200, 350})));

    // the left button still draws the box
    ASSERT_TRUE(steps(*s, drag({120, 270}, {{200, 350}})));
    EXPECT_TRUE(shows_caption(*s, 8));
    EXPECT_EQ(pixel(*s, 160, 270), 8);
}

} // namespace
