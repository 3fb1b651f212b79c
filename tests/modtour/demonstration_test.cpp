// The demonstration end to end: what it refuses and which start-up failure comes first, when it
// plays music, the screen after start-up and after chosen steps of the script, a missing
// picture, and a whole run through the real data.
#include "lesson_run.h"
#include "mouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include "zelvane/test/case_name.h"
#include "zelvane/test/toolkit_pointers.h"

using lesson::Font;
using lesson::pixel;
using lesson::Rect;
using lesson::RunDir;
using lesson::Text;
using zelvane::drive::Session;

namespace {

constexpr Rect kCaptionPanel{51, 51, 239, 165}; // inside the panel's outline, below the title bar
constexpr Rect kPictureWindow{300, 150, 559, 392};
constexpr int kInk = 4, kFace = 7;

constexpr int kInSmall[2] = {354, 202};     // inside every fixture picture
constexpr int kInLargeOnly[2] = {454, 292}; // inside the large ones only
using lesson::kDecorationColour;
using lesson::kIconColour;
using lesson::use_fixtures;

std::vector<Text> captions(const std::vector<std::string>& lines) {
    std::vector<Text> texts;
    for (std::size_t i = 0; i < lines.size(); ++i)
        texts.push_back({70, 70 + 30 * static_cast<int>(i), lines[i]});
    return texts;
}

void advance(Session& s) {
    HOLD(s, "idle");
    HOLD(s, "click 100 300");
}

// ---------------------------------------------------------------------------------------------

struct LaunchCase {
    const char* name;
    std::vector<std::string> args;
    bool font = true;
    bool vga = true;
    int status;
    const char* said;
    friend std::ostream& operator<<(std::ostream& os, const LaunchCase& c) { return os << c.name; }
};

class ModtourLaunch : public testing::TestWithParam<LaunchCase> {};

TEST_P(ModtourLaunch, EndsWithItsMessageBeforeDrawingOrPlaying) {
    const LaunchCase& c = GetParam();
    RunDir run;
    if (!c.font) run.remove("hzk16");
    zelvane::drive::Options options;
    options.vga = c.vga;
    auto s = run.start(c.args, options);
    ASSERT_TRUE(s);
    HOLD(*s, "exit");
    EXPECT_EQ(s->exit_status(), c.status);
    EXPECT_EQ(s->output(), c.said);
    EXPECT_EQ(s->machine().hardware.video.mode, 0x03);
    EXPECT_TRUE(run.log().empty()) << run.log().front();
}

const char kRefused[] = "This program should run under TUTORIX.";
const char kNoFont[] = "Error:can't open chinese font!";
const char kNoVga[] = "Graphics error:Graphics hardware not detected\nCheck your VGA card.\n";

INSTANTIATE_TEST_SUITE_P(Cases, ModtourLaunch,
                         testing::Values(LaunchCase{"NoArgument", {}, true, true, 1, kRefused},
                                         LaunchCase{"TokenInMixedCase", {"-WmZ"}, true, true, 1, kRefused},
                                         LaunchCase{"TokenWithoutDash", {"wmz"}, true, true, 1, kRefused},
                                         LaunchCase{"TokenSecond", {"-ns", "-wmz"}, true, true, 1, kRefused},
                                         LaunchCase{"RefusedBeforeTheFontIsLookedFor", {}, false, false, 1, kRefused},
                                         LaunchCase{"FontMissing", {"-wmz"}, false, true, 0, kNoFont},
                                         LaunchCase{"FontLookedForBeforeGraphics", {"-WMZ"}, false, false, 0, kNoFont},
                                         LaunchCase{"NoVgaCard", {"-wmz"}, true, false, 1, kNoVga}),
                         zelvane::test::case_name);

// ---------------------------------------------------------------------------------------------

struct SoundCase {
    const char* name;
    std::vector<std::string> args;
    bool music;
    friend std::ostream& operator<<(std::ostream& os, const SoundCase& c) { return os << c.name; }
};

class ModtourSound : public testing::TestWithParam<SoundCase> {};

// One advance and a click on the exit button: with sound on the song starts, each advance clicks
// and the farewell plays after the song has stopped; with sound off nothing is called at all.
TEST_P(ModtourSound, PlaysOnlyWithoutTheNoSoundFlag) {
    RunDir run;
    auto s = run.start(GetParam().args);
    ASSERT_TRUE(s);
    advance(*s);
    HOLD(*s, "idle");
    HOLD(*s, "move 570 410");
    HOLD(*s, "press");
    HOLD(*s, "exit 0");
    const std::vector<std::string> played{
        "initsound", "readsong xm.dat 0",       "playsong -1", "s kyrl.dat face=raised", "stopsong",
        "quitsound", "s water.dat face=pressed"};
    EXPECT_EQ(run.log(), GetParam().music ? played : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, ModtourSound,
                         testing::Values(SoundCase{"TokenAlone", {"-wmz"}, true},
                                         SoundCase{"UnknownSecondArgument", {"-WMZ", "-s"}, true},
                                         SoundCase{"NoSoundInMixedCaseIsUnknown", {"-wmz", "-Ns"}, true},
                                         SoundCase{"NoSoundUpperCase", {"-wmz", "-NS"}, false},
                                         SoundCase{"NoSoundWithAThirdArgument", {"-wmz", "-ns", "x"}, false}),
                         zelvane::test::case_name);

// ---------------------------------------------------------------------------------------------

TEST(ModtourScreen, StartUpDrawsTheWindowsPanelDecorationAndExitButton) {
    RunDir run;
    use_fixtures(run);
    auto s = run.start({"-wmz", "-ns"});
    ASSERT_TRUE(s);
    HOLD(*s, "idle");
    HOLD(*s, "mode 12");
    // title bars of the two windows, the picture window still empty
    EXPECT_TRUE(lesson::shows_dots(*s, {{5, 5, 1}, {634, 21, 1}, {304, 154, 1}, {555, 170, 1}, {430, 280, kFace}}));
    const Font font(run.read("hzk16"));
    EXPECT_TRUE(lesson::shows_texts(*s, font, {7, 5, 619, 20},
                                    {{7, 5,
                                      "\xA3\xDA\xA3\xE5\xA3\xEC\xA3\xF6\xA3\xE1\xA3\xEE\xA3\xE5\xA3\xAD\xA3\xAD"
                                      "\xC8\xFD\xCE\xAC\xB6\xAF\xBB\xAD\xD6\xC6\xD7\xF7\xBD\xCC\xD1\xA7\xC8\xED"
                                      "\xBC\xFE\xB3\xF5\xBC\xB6\xC6\xAA"}},
                                    15, 1));
    EXPECT_TRUE(lesson::shows_texts(*s, font, {306, 154, 540, 170},
                                    {{306, 154, "\xC8\xFD\xCE\xAC\xD6\xC6\xD7\xF7\xCA\xBE\xC0\xFD"}}, 15, 1));
    // the caption panel: dark left and top edges, white right edge and slanted bottom edge
    EXPECT_TRUE(lesson::shows_dots(*s, {{50, 135, 8},
                                        {145, 50, 8},
                                        {50, 50, 8},
                                        {240, 50, 15},
                                        {240, 110, 15},
                                        {145, 195, 15},
                                        {50, 220, 15},
                                        {240, 171, kFace}}));
    // the decoration's block at (10, 230)
    EXPECT_TRUE(lesson::shows_dots(
        *s, {{10, 230, kDecorationColour}, {41, 249, kDecorationColour}, {42, 240, kFace}, {20, 250, kFace}}));
    // the raised exit button over the picture window's corner, its icon and its label
    EXPECT_TRUE(lesson::shows_dots(*s, {{541, 381, 15},
                                        {552, 392, kFace},
                                        {600, 445, 0},
                                        {599, 444, 8},
                                        {553, 387, kIconColour},
                                        {588, 423, kIconColour},
                                        {589, 400, kFace}}));
    EXPECT_TRUE(
        lesson::shows_texts(*s, font, {546, 425, 597, 443}, {{546, 427, "\xCD\xCB\xA1\xA1\xB3\xF6"}}, 0, kFace));
    // the first step's caption, the last line ending in the extra code
    EXPECT_TRUE(lesson::shows_texts(*s, font, kCaptionPanel,
                                    captions({"\xCE\xD2\xC3\xC7\xCF\xC8\xC0\xB4\xD1\xA7\xCF\xB0\xD6\xC6\xD7\xF7",
                                              "\xC1\xA2\xB7\xBD\xCC\xE5\xA1\xA3\xC7\xEB\xBF\xB4\xCE\xD2",
                                              "\xB5\xC4\xCA\xBE\xC0\xFD\xA1\xA3\xAC\xF2"}),
                                    kInk, kFace));
    // the learner waits with the pointing hand shown
    const zelvane::MouseDriver& mouse = s->machine().hardware.mouse;
    EXPECT_GE(mouse.visible, 0);
    EXPECT_TRUE(zelvane::test::same_picture(zelvane::test::pointer_picture(mouse.shape, 6), zelvane::test::kHand));
}

// In real time: the hourglass shows for the second after the decoration, before the exit button
// and the caption panel are drawn; the hand follows for the waits.
TEST(ModtourScreen, HourglassShowsThroughThePauseBeforeTheButtonAndPanel) {
    RunDir run;
    use_fixtures(run);
    zelvane::drive::Options real_time;
    real_time.time_scale = 1;
    auto s = run.start({"-wmz", "-ns"}, real_time);
    ASSERT_TRUE(s);
    const zelvane::MouseDriver& mouse = s->machine().hardware.mouse;
    auto shows = [&mouse](const zelvane::test::TextPicture& looks) {
        return mouse.visible >= 0 && zelvane::test::pointer_picture(mouse.shape, 6) == looks;
    };
    ASSERT_TRUE(lesson::wait_until([&] { return shows(zelvane::test::kHourglass); }));
    EXPECT_TRUE(lesson::shows_dots(*s, {{304, 154, 1},
                                        {10, 230, kDecorationColour}, // windows and decoration
                                        {541, 381, kFace},
                                        {570, 381, kFace},   // no button yet
                                        {145, 50, kFace}})); // nor panel
    HOLD(*s, "idle");
    EXPECT_TRUE(shows(zelvane::test::kHand));
    EXPECT_TRUE(lesson::shows_dots(*s, {{541, 381, 15}, {570, 381, 15}, {145, 50, 8}}));
}

// ---------------------------------------------------------------------------------------------

struct StepCase {
    int step;
    std::vector<std::string> lines;
    int in_small, in_large_only; // the picture window at the two sample points
    int corner;                  // (541, 381): the button's highlight until a W paints the window over it
    friend std::ostream& operator<<(std::ostream& os, const StepCase& c) { return os << "Step" << c.step; }
};

class ModtourStep : public testing::TestWithParam<StepCase> {};

TEST_P(ModtourStep, ShowsItsCaptionAloneAndThePictureItsOrderLeaves) {
    const StepCase& c = GetParam();
    RunDir run;
    use_fixtures(run);
    auto s = run.start({"-wmz", "-ns"});
    ASSERT_TRUE(s);
    for (int i = 1; i < c.step; ++i)
        advance(*s);
    HOLD(*s, "idle");
    const Font font(run.read("hzk16"));
    EXPECT_TRUE(lesson::shows_texts(*s, font, kCaptionPanel, captions(c.lines), kInk, kFace));
    EXPECT_EQ(pixel(*s, kInSmall[0], kInSmall[1]), c.in_small);
    EXPECT_EQ(pixel(*s, kInLargeOnly[0], kInLargeOnly[1]), c.in_large_only);
    EXPECT_EQ(pixel(*s, 541, 381), c.corner);
    EXPECT_EQ(pixel(*s, 552, 392), c.corner == 15 ? kFace : 0); // the window's black bottom edge once redrawn
    EXPECT_EQ(pixel(*s, 570, 381), 15);                         // the rest of the button stays
}

INSTANTIATE_TEST_SUITE_P(
    Script, ModtourStep,
    testing::Values(
        // 我们先来学习制作 / 立方体。请看我 / 的示例。 and the extra code: the window stays empty
        StepCase{1,
                 {"\xCE\xD2\xC3\xC7\xCF\xC8\xC0\xB4\xD1\xA7\xCF\xB0\xD6\xC6\xD7\xF7",
                  "\xC1\xA2\xB7\xBD\xCC\xE5\xA1\xA3\xC7\xEB\xBF\xB4\xCE\xD2",
                  "\xB5\xC4\xCA\xBE\xC0\xFD\xA1\xA3\xAC\xF2"},
                 kFace,
                 kFace,
                 15},
        // 首先，在３Ｄ编辑器 / 中选择ＣＲＥＡＴＥ。: three lines become two, the first picture
        StepCase{2,
                 {"\xCA\xD7\xCF\xC8\xA3\xAC\xD4\xDA\xA3\xB3\xA3\xC4\xB1\xE0\xBC\xAD\xC6\xF7",
                  "\xD6\xD0\xD1\xA1\xD4\xF1\xA3\xC3\xA3\xD2\xA3\xC5\xA3\xC1\xA3\xD4\xA3\xC5\xA1\xA3"},
                 9,
                 kFace,
                 kFace},
        // 你的第一个三维造型 / 就摆在眼前了。: "9.dat" over "8.dat", the window not redrawn
        StepCase{8,
                 {"\xC4\xE3\xB5\xC4\xB5\xDA\xD2\xBB\xB8\xF6\xC8\xFD\xCE\xAC\xD4\xEC\xD0\xCD",
                  "\xBE\xCD\xB0\xDA\xD4\xDA\xD1\xDB\xC7\xB0\xC1\xCB\xA1\xA3"},
                 5,
                 2,
                 kFace},
        // 现在，咱们来个稍微 / 复杂一点的。: the window cleared before "a1.dat"
        StepCase{9,
                 {"\xCF\xD6\xD4\xDA\xA3\xAC\xD4\xDB\xC3\xC7\xC0\xB4\xB8\xF6\xC9\xD4\xCE\xA2",
                  "\xB8\xB4\xD4\xD3\xD2\xBB\xB5\xE3\xB5\xC4\xA1\xA3"},
                 6,
                 kFace,
                 kFace},
        // 在ＴＯＰ区画一个圆。: the picture first, then the caption; two lines become one
        StepCase{
            13, {"\xD4\xDA\xA3\xD4\xA3\xCF\xA3\xD0\xC7\xF8\xBB\xAD\xD2\xBB\xB8\xF6\xD4\xB2\xA1\xA3"}, 10, kFace, kFace},
        // 按ＲＥＮＤＥＲ / ＶＩＥＷ，
        StepCase{
            34,
            {"\xB0\xB4\xA3\xD2\xA3\xC5\xA3\xCE\xA3\xC4\xA3\xC5\xA3\xD2", "\xA3\xD6\xA3\xC9\xA3\xC5\xA3\xD7\xA3\xAC"},
            12,
            kFace,
            kFace},
        // 就会看到经过渲染 / 的三维造型了。: "a28.dat" stays
        StepCase{35,
                 {"\xBE\xCD\xBB\xE1\xBF\xB4\xB5\xBD\xBE\xAD\xB9\xFD\xE4\xD6\xC8\xBE",
                  "\xB5\xC4\xC8\xFD\xCE\xAC\xD4\xEC\xD0\xCD\xC1\xCB\xA1\xA3"},
                 12,
                 kFace,
                 kFace}),
    zelvane::test::case_name);

TEST(ModtourScript, MissingPictureIsReportedAndTheScriptGoesOn) {
    RunDir run;
    use_fixtures(run);
    run.remove("1.dat");
    auto s = run.start({"-wmz", "-ns"});
    ASSERT_TRUE(s);
    advance(*s);
    HOLD(*s, "idle");
    EXPECT_EQ(s->output(), "error in open file\n");
    EXPECT_EQ(pixel(*s, kInSmall[0], kInSmall[1]), kFace); // the window redrawn, nothing in it
    advance(*s);
    HOLD(*s, "idle");
    EXPECT_EQ(pixel(*s, kInLargeOnly[0], kInLargeOnly[1]), 3); // step 3's picture
}

// ---------------------------------------------------------------------------------------------

// The real program with the real data from the first screen to the end: every picture found,
// an advance click after each of the 35 waits, the song stopped at the end, and the last screen
// left in graphics mode for the launcher, the window exactly as step 34 left it.
TEST(ModtourScript, WholeDemonstrationRunsThroughAndEndsInGraphics) {
    RunDir run;
    auto s = run.start({"-wmz"});
    ASSERT_TRUE(s);
    for (int step = 1; step < 35; ++step)
        advance(*s);
    HOLD(*s, "idle");
    const std::vector<std::uint8_t> window = lesson::region(*s, kPictureWindow);
    HOLD(*s, "move 100 300");
    HOLD(*s, "press");
    HOLD(*s, "exit 0");
    HOLD(*s, "mode 12");
    EXPECT_EQ(s->output(), "");
    EXPECT_TRUE(lesson::region(*s, kPictureWindow) == window);
    const Font font(run.read("hzk16"));
    EXPECT_TRUE(lesson::shows_texts(*s, font, kCaptionPanel,
                                    captions({"\xBE\xCD\xBB\xE1\xBF\xB4\xB5\xBD\xBE\xAD\xB9\xFD\xE4\xD6\xC8\xBE",
                                              "\xB5\xC4\xC8\xFD\xCE\xAC\xD4\xEC\xD0\xCD\xC1\xCB\xA1\xA3"}),
                                    kInk, kFace));
    std::vector<std::string> expected{"initsound", "readsong xm.dat 0", "playsong -1"};
    expected.insert(expected.end(), 35, "s kyrl.dat face=raised");
    expected.insert(expected.end(), {"stopsong", "quitsound"});
    EXPECT_EQ(run.log(), expected);
}

} // namespace
