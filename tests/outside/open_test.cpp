// "open" end to end: refused without the token, its songs and clicks only with sound on, every
// screen's caption, outline, hint and glossary through the whole road with wrong and right
// clicks, the outline turning green, the commands' outlines beside their words, a held button
// counting once, and leaving by Esc or the exit button at every screen.
#include "outside_run.h"
#include "screens.h"

#include <gtest/gtest.h>

#include <filesystem>

using lesson::Font;
using lesson::RunDir;
using lesson::Text;
using zelvane::drive::Session;

namespace {

constexpr int kFace = 7, kOutline = 13, kGreen = 10;
constexpr lesson::Rect kPanel{32, 52, 283, 205};
const char kRightButtonHint[] = "\xD3\xD2\xBC\xFC\xCA\xC7\xC8\xA1\xCF\xFB\xA3\xAC\xC7\xEB\xD3\xC3\xD7\xF3"
                                "\xBC\xFC\xA1\xA3"; // 右键是取消，请用左键。

std::string at(int x, int y) {
    return std::to_string(x) + " " + std::to_string(y);
}

// Where to click for the screen's task, and where a click is wrong on every screen but the last.
std::string right_click(const Screen& s) {
    if (s.part.mx == 0) return "click 100 420";
    return "click " + at((s.part.x + s.part.mx) / 2, (s.part.y + s.part.my) / 2);
}
const char kWrongClick[] = "click 100 420";

// The caption panel shows exactly the screen's lines in red and its task in blue, and `hint`
// (if any) in red below them.
testing::AssertionResult shows_screen(const Session& s, const Font& font, const Screen& screen,
                                      const char* hint = nullptr) {
    std::vector<Text> red;
    for (int i = 0; i < 3; ++i)
        if (screen.lines[i]) red.push_back({40, 70 + 25 * i, screen.lines[i]});
    auto lines = lesson::shows_texts(s, font, {32, 52, 283, 145}, red, 4, kFace);
    if (!lines) return lines << " (the caption)";
    auto task = lesson::shows_texts(s, font, {32, 148, 283, 167}, {{40, 150, screen.task}}, 1, kFace);
    if (!task) return task << " (the task)";
    std::vector<Text> hints;
    if (hint) hints.push_back({40, 185, hint});
    auto below = lesson::shows_texts(s, font, {32, 183, 270, 202}, hints, 4, kFace);
    if (!below) return below << " (the hint)";
    return testing::AssertionSuccess();
}

// The outline's colour where it runs along the part's top edge, one pixel outside it.
int outline_colour(const Session& s, const Part& p) {
    return lesson::pixel(s, (p.x + p.mx) / 2, p.y - 1);
}

// Clicks through the screens before `screen` (counted from 0).
void reach(Session& s, int screen) {
    for (int i = 0; i < screen; ++i) {
        HOLD(s, "idle");
        HOLD(s, right_click(screens[i]));
    }
    HOLD(s, "idle");
}

// ---------------------------------------------------------------------------------------------

struct LaunchCase {
    const char* name;
    std::vector<std::string> args;
    friend std::ostream& operator<<(std::ostream& os, const LaunchCase& c) { return os << c.name; }
};

class OpenRefused : public testing::TestWithParam<LaunchCase> {};

TEST_P(OpenRefused, SaysItRunsUnderTheLauncherAndDrawsNothing) {
    outside::refused("open", GetParam().args);
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenRefused,
                         testing::Values(LaunchCase{"NoArgument", {}}, LaunchCase{"TokenInMixedCase", {"-WmZ"}},
                                         LaunchCase{"NoSoundFirst", {"-ns", "-wmz"}}),
                         testing::PrintToStringParamName());

struct SoundCase {
    const char* name;
    std::vector<std::string> args;
    bool music;
    friend std::ostream& operator<<(std::ostream& os, const SoundCase& c) { return os << c.name; }
};

class OpenSound : public testing::TestWithParam<SoundCase> {};

// A wrong click, two right ones and the exit button: the song, a click for each right one only,
// and the farewell once the song has stopped; with -ns nothing at all.
TEST_P(OpenSound, PlaysOnlyWithoutTheNoSoundFlag) {
    RunDir run;
    auto s = outside::start(run, "open", GetParam().args);
    ASSERT_TRUE(s);
    HOLD(*s, "idle");
    HOLD(*s, kWrongClick);
    HOLD(*s, "idle");
    HOLD(*s, right_click(screens[0]));
    HOLD(*s, "idle");
    HOLD(*s, right_click(screens[1]));
    HOLD(*s, "idle");
    HOLD(*s, "move 570 410");
    HOLD(*s, "press"); // the press ends the lesson: no release reaches it
    HOLD(*s, "exit 0");
    const std::vector<std::string> played{"initsound",
                                          "readsong xm.dat 0",
                                          "playsong -1",
                                          "s kyrl.dat face=raised",
                                          "s kyrl.dat face=raised",
                                          "stopsong",
                                          "quitsound",
                                          "s water.dat face=pressed"};
    EXPECT_EQ(run.log(), GetParam().music ? played : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, OpenSound,
                         testing::Values(SoundCase{"TokenAlone", {"-wmz"}, true},
                                         SoundCase{"UpperCaseToken", {"-WMZ"}, true},
                                         SoundCase{"NoSound", {"-wmz", "-ns"}, false},
                                         SoundCase{"NoSoundUpperCase", {"-WMZ", "-NS"}, false}),
                         testing::PrintToStringParamName());

// ---------------------------------------------------------------------------------------------

// The whole road: on each screen the caption and task, the glossary of its English words, the
// part outlined and the picture in the window; a left click beside the part brings the screen's hint, a right-button
// click the hint for the right button, and the left click on the part the next screen.  After the last the lesson
// returns with its graphics still on.  Every screen is saved for a person to look at.
TEST(OpenRoad, EveryScreenAsksForItsPartAndHintsAtAWrongClick) {
    RunDir run;
    auto s = outside::start(run, "open", {"-wmz", "-ns"});
    ASSERT_TRUE(s);
    const Font font(run.read("hzk16"));
    const std::filesystem::path shots = outside::shots_dir();
    for (int i = 0; i < kScreens; ++i) {
        SCOPED_TRACE("screen " + std::to_string(i + 1));
        const Screen& screen = screens[i];
        HOLD(*s, "idle");
        HOLD(*s, "snapshot " + (shots / ("open-" + std::to_string(i + 1) + ".png")).string());
        EXPECT_TRUE(shows_screen(*s, font, screen));
        std::vector<Text> glossary;
        if (screen.glossary) glossary.push_back({40, 452, screen.glossary});
        EXPECT_TRUE(lesson::shows_texts(*s, font, {32, 448, 635, 470}, glossary, 1, kFace)) << "the glossary";
        // the picture fills the window: its rows 173 to 390 are the editor's, not the window's face
        EXPECT_EQ(lesson::pixel(*s, 430, 174), 1) << "the prompt bar of the editor's picture";
        if (screen.hint) {
            EXPECT_EQ(outline_colour(*s, screen.part), kOutline);
            HOLD(*s, kWrongClick);
            HOLD(*s, "idle");
            EXPECT_TRUE(shows_screen(*s, font, screen, screen.hint));
            HOLD(*s,
                 "click " + at((screen.part.x + screen.part.mx) / 2, (screen.part.y + screen.part.my) / 2) + " right");
            HOLD(*s, "idle");
            EXPECT_TRUE(shows_screen(*s, font, screen, kRightButtonHint));
        }
        if (i + 1 < kScreens) HOLD(*s, right_click(screen));
    }
    HOLD(*s, "press");
    HOLD(*s, "exit 0");
    EXPECT_EQ(s->machine().hardware.video.mode, 0x12) << "the launcher rebuilds its screen from the lesson's";
}

// The lesson without sound, in real time: the green outline stays its moment.
std::unique_ptr<Session> in_real_time(RunDir& run) {
    zelvane::drive::Options real_time;
    real_time.time_scale = 1;
    return outside::start(run, "open", {"-wmz", "-ns"}, real_time);
}

// In real time the outline turns green at the right press and stays so a moment, before the next
// screen is drawn.
TEST(OpenRoad, TheRightClickTurnsTheOutlineGreen) {
    RunDir run;
    auto s = in_real_time(run);
    ASSERT_TRUE(s);
    HOLD(*s, "idle");
    const Part& top = screens[0].part;
    ASSERT_EQ(outline_colour(*s, top), kOutline);
    HOLD(*s, "move " + at((top.x + top.mx) / 2, (top.y + top.my) / 2));
    HOLD(*s, "press");
    EXPECT_TRUE(lesson::wait_until([&] { return outline_colour(*s, top) == kGreen; }));
    HOLD(*s, "release");
    // then the second screen, its own part outlined
    EXPECT_TRUE(lesson::wait_until([&] { return outline_colour(*s, screens[1].part) == kOutline; }));
}

// Whether the one-pixel frame round a command's row is all in `colour`.
bool framed(const Session& s, const Part& p, int colour) {
    for (int x = p.x - 1; x <= p.mx + 1; ++x)
        if (lesson::pixel(s, x, p.y - 1) != colour || lesson::pixel(s, x, p.my + 1) != colour) return false;
    for (int y = p.y - 1; y <= p.my + 1; ++y)
        if (lesson::pixel(s, p.x - 1, y) != colour || lesson::pixel(s, p.mx + 1, y) != colour) return false;
    return true;
}

// The command's word on the screen against the editor's picture, drawn without any outline.
testing::AssertionResult word_whole(const Session& s, const Screen& screen) {
    const Part& p = screen.part;
    return outside::shows_picture_part(s, screen.picture, {p.x - 304, p.y - 173, p.mx - 304, p.my - 173}, 304, 173);
}

// On the screens that ask for a command in the column the outline runs round the word's row, in
// the gaps between the words: every pixel of the word is the picture's own, outlined in magenta
// and, at the right press, in green.  A press on the outline's own rows, above or below the word,
// is on the command.
TEST(OpenCommands, TheOutlineLeavesTheWordWholeAndTheWholeRowTakesTheClick) {
    RunDir run;
    auto s = in_real_time(run);
    ASSERT_TRUE(s);
    const Font font(run.read("hzk16"));
    int first = 0;
    while (!screens[first].part.menu_row)
        ++first;
    reach(*s, first);
    int commands = 0;
    for (int i = first; screens[i].part.menu_row; ++i, ++commands) {
        SCOPED_TRACE("screen " + std::to_string(i + 1));
        const Part& p = screens[i].part;
        HOLD(*s, "idle");
        EXPECT_TRUE(framed(*s, p, kOutline));
        EXPECT_TRUE(word_whole(*s, screens[i]));
        HOLD(*s, "move " + at((p.x + p.mx) / 2, commands % 2 == 0 ? p.y - 1 : p.my + 1));
        HOLD(*s, "press");
        EXPECT_TRUE(lesson::wait_until([&] { return framed(*s, p, kGreen); }));
        EXPECT_TRUE(word_whole(*s, screens[i]));
        HOLD(*s, "release");
        EXPECT_TRUE(lesson::wait_until([&] { return outline_colour(*s, screens[i + 1].part) == kOutline; }));
    }
    EXPECT_EQ(commands, 4) << "CREATE, BOX, Lights and MODIFY";
    HOLD(*s, "idle");
    EXPECT_TRUE(shows_screen(*s, font, screens[first + commands]));
}

// A tap (press and release both in the machine before the lesson looks) is a click: on the
// part it goes on, beside it it brings the hint, at the press's place wherever the pointer is.
TEST(OpenRoad, AQuickTapIsAClick) {
    RunDir run;
    auto s = outside::start(run, "open", {"-wmz", "-ns"});
    ASSERT_TRUE(s);
    const Font font(run.read("hzk16"));
    HOLD(*s, "idle");
    HOLD(*s, "tap 100 420");
    HOLD(*s, "idle");
    EXPECT_TRUE(shows_screen(*s, font, screens[0], screens[0].hint));
    HOLD(*s, "tap 350 230");
    HOLD(*s, "idle");
    EXPECT_TRUE(shows_screen(*s, font, screens[1]));
}

// A press on the part goes on; the same press held into the next screen, and its release there,
// are no click on that screen's part.
TEST(OpenRoad, AButtonHeldFromTheScreenBeforeCountsOnce) {
    RunDir run;
    auto s = outside::start(run, "open", {"-wmz", "-ns"});
    ASSERT_TRUE(s);
    const Font font(run.read("hzk16"));
    HOLD(*s, "idle");
    HOLD(*s, "move 350 230"); // TOP: the first screen's part, the third screen's in the same place
    HOLD(*s, "press");
    HOLD(*s, "idle");
    HOLD(*s, "move 440 230"); // FRONT, the second screen's part
    HOLD(*s, "release");
    HOLD(*s, "idle");
    EXPECT_TRUE(shows_screen(*s, font, screens[1]));
    HOLD(*s, "click 440 230");
    HOLD(*s, "idle");
    EXPECT_TRUE(shows_screen(*s, font, screens[2]));
}

// ---------------------------------------------------------------------------------------------

struct LeaveCase {
    int screen; // counted from 0
    bool by_esc;
    friend std::ostream& operator<<(std::ostream& os, const LeaveCase& c) {
        return os << "Screen" << c.screen + 1 << (c.by_esc ? "Esc" : "ExitButton");
    }
};

class OpenLeave : public testing::TestWithParam<LeaveCase> {};

// With sound on, so the farewell shows the exit button's look of each way out.
TEST_P(OpenLeave, EndsWithGraphicsClosedAndTheFarewell) {
    RunDir run;
    auto s = outside::start(run, "open", {"-wmz"});
    ASSERT_TRUE(s);
    reach(*s, GetParam().screen);
    ASSERT_NO_FATAL_FAILURE(outside::leave(*s, run, GetParam().by_esc, 100, 420));
    const auto& kb = s->machine().hardware.keyboard;
    EXPECT_EQ(kb.head, kb.tail) << "the Esc is taken out of the buffer";
    const std::vector<std::string> log = run.log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "s kyrl.dat face=raised"), GetParam().screen);
}

std::vector<LeaveCase> leave_cases() {
    std::vector<LeaveCase> cases;
    for (int i = 0; i < kScreens; ++i)
        for (bool esc : {false, true})
            cases.push_back({i, esc});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, OpenLeave, testing::ValuesIn(leave_cases()), testing::PrintToStringParamName());

} // namespace
