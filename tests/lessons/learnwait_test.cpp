// The learner wait through the demonstration: which clicks leave and which go on, the two ways
// out with the farewell sound at its own moment in each, buttons and keys that must do nothing,
// one step for one click, and the Esc that leaves not reaching the menu the lesson returns to.
#include "lesson_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include "zelvane/test/case_name.h"

using lesson::Rect;
using lesson::RunDir;
using zelvane::drive::Session;

namespace {

constexpr Rect kCaptionPanel{51, 51, 239, 165};
const std::vector<std::string> kSongStarted{"initsound", "readsong xm.dat 0", "playsong -1"};

std::vector<std::string> after_song_start(std::vector<std::string> lines) {
    std::vector<std::string> all = kSongStarted;
    all.insert(all.end(), lines.begin(), lines.end());
    return all;
}

long advances(const std::vector<std::string>& log) {
    return std::count(log.begin(), log.end(), "s kyrl.dat face=raised");
}

// ---------------------------------------------------------------------------------------------

struct ClickCase {
    const char* name;
    int x, y;
    bool leaves;
    friend std::ostream& operator<<(std::ostream& os, const ClickCase& c) { return os << c.name; }
};

class LearnerWaitClick : public testing::TestWithParam<ClickCase> {};

// The exit button counts only strictly inside its face: a click there plays the press with the
// farewell while the face is down and ends with status 0 and graphics closed; a click on its
// edge is an ordinary advance.
TEST_P(LearnerWaitClick, LeavesOnlyInsideTheExitButton) {
    const ClickCase& c = GetParam();
    RunDir run;
    auto s = run.start({"-wmz"});
    ASSERT_TRUE(s);
    HOLD(*s, "idle");
    HOLD(*s, "move " + std::to_string(c.x) + " " + std::to_string(c.y));
    HOLD(*s, "press");
    if (c.leaves) {
        HOLD(*s, "exit 0");
        HOLD(*s, "mode 03");
        EXPECT_EQ(run.log(), after_song_start({"stopsong", "quitsound", "s water.dat face=pressed"}));
    } else {
        HOLD(*s, "release");
        HOLD(*s, "idle");
        EXPECT_EQ(run.log(), after_song_start({"s kyrl.dat face=raised"}));
        HOLD(*s, "running modtour");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LearnerWaitClick,
                         testing::Values(ClickCase{"TopLeftInside", 541, 381, true},
                                         ClickCase{"BottomRightInside", 599, 444, true},
                                         ClickCase{"LeftEdge", 540, 381, false},
                                         ClickCase{"RightEdge", 600, 400, false}, ClickCase{"TopEdge", 570, 380, false},
                                         ClickCase{"BottomEdge", 570, 445, false}),
                         zelvane::test::case_name);

// How the click reaches the wait: tapped (press and release both before the wait looks),
// clicked (each half seen by a look of its own) or held; the exit button is hit where the press
// was made, wherever the pointer is by then.
struct PressCase {
    const char* name;
    std::vector<std::string> steps;
    bool leaves;
    friend std::ostream& operator<<(std::ostream& os, const PressCase& c) { return os << c.name; }
};

class LearnerWaitPress : public testing::TestWithParam<PressCase> {};

TEST_P(LearnerWaitPress, GoesOnOrLeavesOnceForEachPress) {
    const PressCase& c = GetParam();
    RunDir run;
    auto s = run.start({"-wmz"});
    ASSERT_TRUE(s);
    HOLD(*s, "idle");
    for (const std::string& step : c.steps)
        HOLD(*s, step);
    if (c.leaves) {
        HOLD(*s, "exit 0");
        HOLD(*s, "mode 03");
        EXPECT_EQ(run.log(), after_song_start({"stopsong", "quitsound", "s water.dat face=pressed"}));
    } else {
        HOLD(*s, "idle");
        HOLD(*s, "running modtour");
        EXPECT_EQ(run.log(), after_song_start({"s kyrl.dat face=raised"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LearnerWaitPress,
    testing::Values(PressCase{"TapGoesOn", {"tap 100 300"}, false}, PressCase{"ClickGoesOn", {"click 100 300"}, false},
                    PressCase{"HeldGoesOn", {"move 100 300", "press", "idle", "release"}, false},
                    PressCase{"TapOnTheExitButtonLeaves", {"tap 570 410"}, true},
                    PressCase{"ClickOnTheExitButtonLeaves", {"click 570 410"}, true},
                    PressCase{"PressedBesideReleasedOnTheExitButtonGoesOn",
                              {"move 100 300", "press", "move 570 410", "release"},
                              false},
                    PressCase{"TapWhileTheRightButtonIsHeldDoesNothing",
                              {"press right", "tap 570 410", "release right", "idle", "tap 100 300"},
                              false}),
    testing::PrintToStringParamName());

// ---------------------------------------------------------------------------------------------

struct EscCase {
    const char* name;
    int x, y; // where the pointer rests
    std::vector<std::string> args;
    std::vector<std::string> log;
    friend std::ostream& operator<<(std::ostream& os, const EscCase& c) { return os << c.name; }
};

class LearnerWaitEsc : public testing::TestWithParam<EscCase> {};

// Esc with the pointer on the button runs the click's sequence (farewell while pressed); Esc
// elsewhere pops the button back before the farewell; with sound off neither plays anything.
TEST_P(LearnerWaitEsc, LeavesWithTheSequenceThePointerChooses) {
    const EscCase& c = GetParam();
    RunDir run;
    auto s = run.start(c.args);
    ASSERT_TRUE(s);
    HOLD(*s, "idle");
    HOLD(*s, "move " + std::to_string(c.x) + " " + std::to_string(c.y));
    HOLD(*s, "key Esc");
    HOLD(*s, "exit 0");
    HOLD(*s, "mode 03");
    EXPECT_EQ(run.log(), c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LearnerWaitEsc,
    testing::Values(
        EscCase{
            "OnTheButton", 570, 410, {"-wmz"}, after_song_start({"stopsong", "quitsound", "s water.dat face=pressed"})},
        EscCase{
            "Elsewhere", 100, 300, {"-wmz"}, after_song_start({"stopsong", "quitsound", "s water.dat face=raised"})},
        EscCase{"OnTheButtonSilent", 570, 410, {"-wmz", "-ns"}, {}},
        EscCase{"ElsewhereSilent", 100, 300, {"-wmz", "-ns"}, {}}),
    zelvane::test::case_name);

// In real time, each look held for its half second: pressed, the face shifted with its black and
// dark outlines, the icon put back from its saved copy and the label drawn again; then raised,
// the black column and row beyond the face left from the pressed look.
TEST(LearnerWait, ExitButtonShowsPressedThenRaisedWithItsIconAndLabel) {
    RunDir run;
    lesson::use_fixtures(run);
    zelvane::drive::Options real_time;
    real_time.time_scale = 1;
    auto s = run.start({"-wmz", "-ns"}, real_time);
    ASSERT_TRUE(s);
    HOLD(*s, "idle");
    HOLD(*s, "move 570 410");
    HOLD(*s, "press");
    const lesson::Font font(run.read("hzk16"));
    const lesson::Text label{546, 427, "\xCD\xCB\xA1\xA1\xB3\xF6"}; // 退　出
    // Each look is drawn piece by piece (face, icon, label): wait for the whole of it before
    // looking, so a glance in the middle of the drawing is not taken for a wrong look.
    const std::vector<lesson::Dot> pressed{{541, 381, 0},
                                           {601, 446, 0},
                                           {542, 382, 8},
                                           {600, 445, 8},
                                           {540, 380, 7},
                                           {553, 386, 7},
                                           {588, 422, lesson::kIconColour},
                                           {570, 404, lesson::kIconColour}};
    const std::vector<lesson::Dot> raised{{541, 381, 15}, {600, 445, 0}, {599, 444, 8},
                                          {601, 420, 0},  {570, 446, 0}, {570, 404, lesson::kIconColour}};
    auto complete = [&](const std::vector<lesson::Dot>& dots) {
        return lesson::wait_until([&] {
            return lesson::shows_dots(*s, dots) && lesson::shows_texts(*s, font, {546, 425, 597, 443}, {label}, 0, 7);
        });
    };
    EXPECT_TRUE(complete(pressed));
    EXPECT_TRUE(lesson::shows_dots(*s, pressed));
    EXPECT_TRUE(complete(raised));
    EXPECT_TRUE(lesson::shows_dots(*s, raised));
    EXPECT_TRUE(lesson::shows_texts(*s, font, {546, 425, 597, 443}, {label}, 0, 7));
    HOLD(*s, "exit 0");
}

// ---------------------------------------------------------------------------------------------

struct IgnoredCase {
    const char* name;
    std::vector<std::string> steps;
    friend std::ostream& operator<<(std::ostream& os, const IgnoredCase& c) { return os << c.name; }
};

class LearnerWaitIgnores : public testing::TestWithParam<IgnoredCase> {};

// Input the wait does not act on leaves the screen as it is and plays nothing; the next left
// click still advances, and Esc still leaves.
TEST_P(LearnerWaitIgnores, NeitherAdvancesNorLeaves) {
    RunDir run;
    auto s = run.start({"-wmz"});
    ASSERT_TRUE(s);
    HOLD(*s, "idle");
    const std::vector<std::uint8_t> before = lesson::region(*s, kCaptionPanel);
    HOLD(*s, "move 570 410"); // on the exit button, where a left press would leave
    for (const std::string& step : GetParam().steps)
        HOLD(*s, step);
    HOLD(*s, "idle");
    EXPECT_EQ(run.log(), kSongStarted);
    EXPECT_TRUE(lesson::region(*s, kCaptionPanel) == before);
    HOLD(*s, "click 100 300");
    HOLD(*s, "idle");
    EXPECT_EQ(advances(run.log()), 1);
    EXPECT_FALSE(lesson::region(*s, kCaptionPanel) == before);
    HOLD(*s, "key Esc");
    HOLD(*s, "exit 0");
}

INSTANTIATE_TEST_SUITE_P(Cases, LearnerWaitIgnores,
                         testing::Values(IgnoredCase{"RightButton", {"press right", "release right"}},
                                         IgnoredCase{"MiddleButton", {"press middle", "release middle"}},
                                         IgnoredCase{"BothButtons",
                                                     {"press right", "press left", "release left", "release right"}},
                                         IgnoredCase{"Keys", {"key a", "key Enter", "key Space", "key F1"}}),
                         zelvane::test::case_name);

// ---------------------------------------------------------------------------------------------

// A button held down from one wait into the next is not a new click: the held press advances
// once, and only a fresh press goes on again.
TEST(LearnerWait, HeldButtonAdvancesOneStepOnly) {
    RunDir run;
    auto s = run.start({"-wmz"});
    ASSERT_TRUE(s);
    HOLD(*s, "idle");
    HOLD(*s, "move 100 300");
    HOLD(*s, "press");
    HOLD(*s, "idle");
    HOLD(*s, "sleep 100");
    HOLD(*s, "idle");
    EXPECT_EQ(advances(run.log()), 1);
    const std::vector<std::uint8_t> second = lesson::region(*s, kCaptionPanel);
    HOLD(*s, "release");
    HOLD(*s, "idle");
    EXPECT_EQ(advances(run.log()), 1);
    EXPECT_TRUE(lesson::region(*s, kCaptionPanel) == second);
    HOLD(*s, "click 100 300");
    HOLD(*s, "idle");
    EXPECT_EQ(advances(run.log()), 2);
}

// A held button is not a press on the exit button either: holding it across the button into
// the next wait does not leave.
TEST(LearnerWait, HeldButtonMovedOntoTheExitButtonDoesNotLeave) {
    RunDir run;
    auto s = run.start({"-wmz"});
    ASSERT_TRUE(s);
    HOLD(*s, "idle");
    HOLD(*s, "move 100 300");
    HOLD(*s, "press");
    HOLD(*s, "idle");
    HOLD(*s, "move 570 410");
    HOLD(*s, "idle");
    HOLD(*s, "running modtour");
    EXPECT_EQ(run.log(), after_song_start({"s kyrl.dat face=raised"}));
    HOLD(*s, "release");
    HOLD(*s, "press");
    HOLD(*s, "exit 0");
}

// Keys the wait does not act on are taken out of the buffer, so an Esc typed after a whole
// bufferful of them still leaves.
TEST(LearnerWait, EscAfterStrayKeysStillLeaves) {
    RunDir run;
    auto s = run.start({"-wmz", "-ns"});
    ASSERT_TRUE(s);
    HOLD(*s, "idle");
    HOLD(*s, "type abcdefghijklmnopqrstuvwxyz");
    HOLD(*s, "idle");
    HOLD(*s, "running modtour");
    HOLD(*s, "key Esc");
    HOLD(*s, "exit 0");
    EXPECT_EQ(s->machine().hardware.keyboard.head, s->machine().hardware.keyboard.tail); // nothing left for the menu
}

} // namespace
