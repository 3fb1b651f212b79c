// The push button: its caption, its hints and its press tracking.
#include "mbutton.h"
#include "framework_fixture.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

#include "zelvane/test/case_name.h"
#include "zelvane/test/processes.h"

namespace {

using fixture::pixel;

constexpr const char* kPlay = "\xBF\xAA\xCA\xBC\xB2\xA5\xB7\xC5"; // 开始播放

// A button that tells the test which look it shows and how often its action ran.
struct Watched : MButton {
    Watched(int k = 1) : MButton(220, 150, 230, 30, kPlay, "B1", "\xB0\xA1", k) {}
    void GetFocus() override {
        MButton::GetFocus();
        pressed = true;
    }
    void UnFocus() override {
        MButton::UnFocus();
        pressed = false;
    }
    int F() override {
        ++actions;
        return 7;
    }
    std::atomic<bool> pressed{false};
    std::atomic<int> actions{0};
};

struct CaptionPixel {
    const char* name;
    friend void PrintTo(const CaptionPixel& c, std::ostream* os) { *os << c.name; }
    bool pressed;
    int x, y, color;
};

class Caption : public fixture::AppTest, public ::testing::WithParamInterface<CaptionPixel> {};

// cx = 334, cy = 164 and half the caption is 32 pixels
TEST_P(Caption, BlackCaptionWithAWhiteShadowThatThePressedLookDrops) {
    const CaptionPixel& c = GetParam();
    Watched button;
    if (c.pressed)
        button.GetFocus();
    else
        button.UnFocus();
    EXPECT_EQ(pixel(c.x, c.y), c.color);
}

INSTANTIATE_TEST_SUITE_P(Looks, Caption,
                         ::testing::Values(CaptionPixel{"RaisedBlack", false, 301, 155, 0},
                                           CaptionPixel{"RaisedWhiteShadow", false, 302, 156, 15},
                                           CaptionPixel{"RaisedNextCharacter", false, 317, 155, 0},
                                           CaptionPixel{"RaisedOuterTopLeft", false, 220, 150, 7},
                                           CaptionPixel{"RaisedInnerTopLeft", false, 221, 151, 15},
                                           CaptionPixel{"RaisedOuterBottomRight", false, 449, 179, 0},
                                           CaptionPixel{"RaisedInnerBottomRight", false, 448, 178, 8},
                                           CaptionPixel{"PressedBlackStays", true, 301, 155, 0},
                                           CaptionPixel{"PressedNoShadow", true, 302, 156, 7},
                                           CaptionPixel{"PressedOuterTopLeft", true, 220, 150, 0},
                                           CaptionPixel{"PressedInnerTopLeft", true, 221, 151, 8},
                                           CaptionPixel{"PressedOuterBottomRight", true, 449, 179, 7},
                                           CaptionPixel{"PressedInnerBottomRight", true, 448, 178, 15}),
                         zelvane::test::case_name);

struct HintCase {
    const char* name;
    friend void PrintTo(const HintCase& c, std::ostream* os) { *os << c.name; }
    int trans;
    std::vector<std::pair<int, int>> path; // pointer positions, one button step at each
    int posts;
};

class Hints : public fixture::AppTest, public ::testing::WithParamInterface<HintCase> {};

TEST_P(Hints, PostedOncePerEntry) {
    app->Paint(nullptr);
    auto* button = new Watched(GetParam().trans);
    app->Add(*button);
    MObj* status = app->GetObj("STATUSBAR");
    status->Process();
    button->Process(); // draws itself
    int posts = 0;
    for (auto [x, y] : GetParam().path) {
        fixture::move(x, y);
        button->Process();
        if (status->GetMes() == MES_SHOW) {
            ++posts;
            status->Process();
        }
    }
    EXPECT_EQ(posts, GetParam().posts);
    EXPECT_EQ(button->actions, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Hints,
    ::testing::Values(HintCase{"TwoEntriesPostTwice", 1, {{100, 100}, {300, 160}, {100, 100}, {449, 179}}, 2},
                      HintCase{"MovesInsidePostOnce", 1, {{300, 160}, {220, 150}, {400, 170}, {300, 160}}, 1},
                      HintCase{"EdgesAreInside", 1, {{219, 150}, {220, 150}, {450, 179}, {449, 180}}, 1},
                      HintCase{"FlagOffPostsNothing", 0, {{100, 100}, {300, 160}}, 0}),
    zelvane::test::case_name);

TEST_F(Hints, StatusBarShowsTheButtonsOwnHint) {
    app->Paint(nullptr);
    auto* button = new Watched;
    app->Add(*button);
    MObj* status = app->GetObj("STATUSBAR");
    status->Process();
    button->Process();
    fixture::move(300, 160);
    button->Process();
    status->Process();
    EXPECT_EQ(fixture::record_at(20, 463, 4), 15 * 94);
    EXPECT_STREQ(button->GetMes(), "\xB0\xA1");
}

// Press tracking keeps the step until the left button is up, so the test moves the mouse
// from a second thread while the button's step runs.
class Tracking : public fixture::AppTest {
  protected:
    // Waits until the button shows the look; false after a few seconds.
    static bool wait_look(const Watched& button, bool pressed) {
        for (int i = 0; i < 5000; ++i) {
            if (button.pressed == pressed) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    int track(Watched& button, bool back_in) {
        button.Process(); // first step: drawn raised
        fixture::move(300, 160);
        fixture::press();
        int result = -1;
        std::thread step([&] { result = button.Process(); });
        EXPECT_TRUE(wait_look(button, true));
        fixture::move(100, 100);
        EXPECT_TRUE(wait_look(button, false)) << "raised while the pointer is outside";
        if (back_in) {
            fixture::move(301, 161);
            EXPECT_TRUE(wait_look(button, true)) << "pressed again inside";
        }
        fixture::release();
        step.join();
        return result;
    }
};

TEST_F(Tracking, ReleaseOutsideRunsNothing) {
    Watched button(0);
    EXPECT_EQ(track(button, false), 1);
    EXPECT_EQ(button.actions, 0);
    EXPECT_FALSE(button.pressed);
    EXPECT_EQ(button.GetBS(), 0);
}

TEST_F(Tracking, DraggingBackInRunsTheActionOnRelease) {
    Watched button(0);
    EXPECT_EQ(track(button, true), 7);
    EXPECT_EQ(button.actions, 1);
    EXPECT_FALSE(button.pressed) << "raised again before the action";
}

TEST_F(Tracking, ButtonHeldOutsideAndBroughtInStartsTracking) {
    Watched button(0);
    button.Process();
    fixture::move(100, 100);
    fixture::press();
    button.Process();
    fixture::move(300, 160);
    std::thread step([&] { button.Process(); });
    EXPECT_TRUE(wait_look(button, true));
    fixture::release();
    step.join();
    EXPECT_EQ(button.actions, 1);
}

// A quick click: the press and the release both come before the button's step looks, so the
// button state never shows the press.  Two buttons take their steps in turn, as in the player's
// window; the play button at (220, 150), the other 80 pixels below it.
struct QuickCase {
    const char* name;
    friend void PrintTo(const QuickCase& c, std::ostream* os) { *os << c.name; }
    fixture::Acts acts;
    int actions;
};

class QuickClick : public fixture::AppTest, public ::testing::WithParamInterface<QuickCase> {};

TEST_P(QuickClick, ActsWhenPressAndReleaseBothLieInsideTheButton) {
    Watched button(0);
    MButton other(220, 230, 230, 30, kPlay, "B2", "", 0);
    button.Process();
    other.Process();
    fixture::play(
        GetParam().acts, [&] { button.Process(); }, [&] { EXPECT_EQ(other.Process(), 1); });
    button.Process();
    other.Process();
    button.Process(); // one click acts once
    EXPECT_EQ(button.actions, GetParam().actions);
    EXPECT_FALSE(button.pressed) << "raised again";
}

using Q = QuickCase;
using fixture::Act;
INSTANTIATE_TEST_SUITE_P(
    Clicks, QuickClick,
    ::testing::Values(
        Q{"TapInside", {{Act::Move, {300, 160}}, {Act::Press, {}}, {Act::Release, {}}}, 1},
        Q{"TapInsideThenThePointerLeft",
          {{Act::Move, {300, 160}}, {Act::Press, {}}, {Act::Release, {}}, {Act::Move, {10, 10}}},
          1},
        Q{"TapSeenFirstByTheOtherButton",
          {{Act::Move, {300, 160}}, {Act::Press, {}}, {Act::Release, {}}, {Act::Other, {}}},
          1},
        Q{"TwoTapsBeforeALookAreOneClick",
          {{Act::Move, {300, 160}}, {Act::Press, {}}, {Act::Release, {}}, {Act::Press, {}}, {Act::Release, {}}},
          1},
        Q{"TapOnTheOtherButton", {{Act::Move, {300, 240}}, {Act::Press, {}}, {Act::Release, {}}}, 0},
        Q{"PressedInsideReleasedOutside",
          {{Act::Move, {300, 160}}, {Act::Press, {}}, {Act::Move, {100, 100}}, {Act::Release, {}}},
          0},
        Q{"PressedOutsideReleasedInside",
          {{Act::Move, {100, 100}}, {Act::Press, {}}, {Act::Move, {300, 160}}, {Act::Release, {}}},
          0},
        Q{"PressSeenOutsideThenReleasedInside",
          {{Act::Move, {100, 100}}, {Act::Press, {}}, {Act::Other, {}}, {Act::Move, {300, 160}}, {Act::Release, {}}},
          0},
        Q{"ReleaseWhosePressWasNeverSeen",
          {{Act::Move, {300, 160}},
           {Act::Press, {}},
           {Act::ResetDriver, {}},
           {Act::Move, {300, 160}},
           {Act::Other, {}},
           {Act::Release, {}}},
          0},
        Q{"TapOutsideThenPointerIn",
          {{Act::Move, {100, 100}},
           {Act::Press, {}},
           {Act::Release, {}},
           {Act::Other, {}},
           {Act::Move, {300, 160}},
           {Act::Step, {}}},
          0}),
    [](const auto& info) { return std::string(info.param.name); });

// The tracking loop looks at the state again and again, but the last move and the release can
// land together between two of its looks: where the driver recorded the release decides.
struct ReleaseCase {
    const char* name;
    friend void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }
    bool left_first; // the loop saw the pointer outside before the release
    int x, y;        // where the release lands
    int actions;
};

class TrackedRelease : public Tracking, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(TrackedRelease, CountsWhereTheReleaseWasRecorded) {
    const ReleaseCase& c = GetParam();
    Watched button(0);
    button.Process();
    fixture::move(300, 165);
    fixture::press();
    std::thread step([&] { button.Process(); });
    EXPECT_TRUE(wait_look(button, true));
    if (c.left_first) {
        fixture::move(100, 100);
        EXPECT_TRUE(wait_look(button, false));
    }
    fixture::release_at(c.x, c.y);
    step.join();
    EXPECT_EQ(button.actions, c.actions);
    EXPECT_FALSE(button.pressed) << "raised again";
    button.Process();
    EXPECT_EQ(button.actions, c.actions) << "the release is no quick click afterwards";
}

INSTANTIATE_TEST_SUITE_P(Releases, TrackedRelease,
                         ::testing::Values(ReleaseCase{"MovedOffAndReleasedAtOnce", false, 300, 100, 0},
                                           ReleaseCase{"MovedJustPastTheEdge", false, 450, 165, 0},
                                           ReleaseCase{"ReleasedInsideAtOnce", false, 301, 166, 1},
                                           ReleaseCase{"BackInAndReleasedAtOnce", true, 300, 165, 1},
                                           ReleaseCase{"StillOutsideWhenReleased", true, 90, 90, 0}),
                         zelvane::test::case_name);

// A press tracked while it is held is acted on at its release, and that press and release are
// not taken for a quick click at the next step.
TEST_F(Tracking, TrackedClickIsNoQuickClickAfterwards) {
    Watched button(0);
    button.Process();
    fixture::move(300, 160);
    fixture::press();
    std::thread step([&] { button.Process(); });
    EXPECT_TRUE(wait_look(button, true));
    fixture::release();
    step.join();
    EXPECT_EQ(button.actions, 1);
    button.Process();
    button.Process();
    EXPECT_EQ(button.actions, 1);
}

struct MessageCase {
    const char* name;
    friend void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }
    int mes;
    int result;
};

class ButtonMessages : public fixture::AppTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(ButtonMessages, SleepingIgnoresTheMouseAndDeleteIsPassedOn) {
    Watched button(1);
    button.Process();
    fixture::move(300, 160);
    fixture::press(); // a press that would run the action at once
    // the press is let go once the button has answered, or once it sleeps waiting for the mouse
    const pid_t tester = gettid();
    std::atomic<bool> answered{false};
    std::thread watchdog([&] {
        zelvane::test::wait_until([&] { return answered.load() || zelvane::test::asleep_in_a_wait(tester); },
                                  std::chrono::seconds(10));
        fixture::release();
    });
    button.TransMes(GetParam().mes, nullptr, 0);
    EXPECT_EQ(button.Process(), GetParam().result);
    answered = true;
    watchdog.join();
    EXPECT_EQ(button.actions, 0);
}

INSTANTIATE_TEST_SUITE_P(Codes, ButtonMessages,
                         ::testing::Values(MessageCase{"Sleeping", MES_SLEEP, 1},
                                           MessageCase{"Deleting", MES_DELETE, MES_DELETE}),
                         zelvane::test::case_name);

} // namespace
