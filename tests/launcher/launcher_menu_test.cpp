// tutorix's menu: the cover and the four buttons as drawn, and what a click, a press, a key or a
// button still held does there.
#include "launcher_fixture.h"

namespace {

using namespace launcher;

// ---------------------------------------------------------------------------------------------
// The menu screen.

// A 24x3 cover with index (x + 5 * row) % 16, row 0 at the top, and a palette unlike the standard
// one in every entry: red (k & 3) * 55h, green (k >> 2) * 55h, blue AAh; levels the 6-bit colour
// registers hold exactly.
constexpr int kCoverWidth = 24, kCoverHeight = 3;
int cover_index(int x, int row) {
    return (x + 5 * row) % 16;
}
zelvane::Rgb cover_colour(int k) {
    return {static_cast<std::uint8_t>((k & 3) * 0x55), static_cast<std::uint8_t>((k >> 2) * 0x55), 0xAA};
}

std::string cover_fixture() {
    auto le = [](std::string& out, unsigned value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    const int row_bytes = (kCoverWidth + 7) / 8 * 4;
    std::string bmp = "BM";
    le(bmp, 118 + row_bytes * kCoverHeight, 4);
    le(bmp, 0, 4);
    le(bmp, 118, 4);
    le(bmp, 40, 4);
    le(bmp, kCoverWidth, 4);
    le(bmp, kCoverHeight, 4);
    le(bmp, 1, 2);
    le(bmp, 4, 2);
    le(bmp, 0, 4);
    le(bmp, row_bytes * kCoverHeight, 4);
    le(bmp, 2835, 4);
    le(bmp, 2835, 4);
    le(bmp, 16, 4);
    le(bmp, 0, 4);
    for (int k = 0; k < 16; ++k) {
        const auto c = cover_colour(k);
        bmp += {static_cast<char>(c[2]), static_cast<char>(c[1]), static_cast<char>(c[0]), 0};
    }
    for (int row = kCoverHeight - 1; row >= 0; --row) { // bottom row first
        std::string line(static_cast<std::size_t>(row_bytes), '\0');
        for (int x = 0; x < kCoverWidth; ++x)
            line[x / 2] = static_cast<char>(line[x / 2] | (cover_index(x, row) << (x % 2 ? 0 : 4)));
        bmp += line;
    }
    return bmp;
}

TEST(LauncherMenu, ShowsTheCoverFromRowOneWithItsColoursOverColourNine) {
    RunDir dir;
    dir.put("cover.dat", cover_fixture());
    auto s = start(dir, {"-nosound"});
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    const Video& v = s->machine().hardware.video;
    for (int x = 0; x < zelvane::kScreenWidth; ++x)
        ASSERT_EQ(at(v, x, 0), 9) << "row 0 keeps the fill, x = " << x;
    for (int y = 1; y <= kCoverHeight + 1; ++y)
        for (int x = 0; x < kCoverWidth + 2; ++x) {
            const bool covered = y <= kCoverHeight && x < kCoverWidth;
            ASSERT_EQ(at(v, x, y), covered ? cover_index(x, y - 1) : 9) << "(" << x << ", " << y << ")";
        }
    for (int k = 0; k < 16; ++k) {
        const auto c = cover_colour(k);
        char step[40];
        std::snprintf(step, sizeof step, "rgb %d 1 %02X%02X%02X", k, c[0], c[1], c[2]);
        STEP(*s, step); // row 1 shows the cover's top row, where index k lies at x = k
    }
    char uncovered[40];
    const auto nine = cover_colour(9);
    std::snprintf(uncovered, sizeof uncovered, "rgb 630 470 %02X%02X%02X", nine[0], nine[1], nine[2]);
    STEP(*s, uncovered);
    for (const Button& b : kButtons)
        EXPECT_EQ(button_problem(v, b, 4), "") << b.command;
}

TEST(LauncherMenu, DrawsFourRaisedButtonsWithCentredRedCaptionsAndTheHandPointer) {
    RunDir dir;
    auto s = start(dir, {});
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    const Video& v = s->machine().hardware.video;
    for (const Button& b : kButtons)
        EXPECT_EQ(button_problem(v, b, 4), "") << b.command;
    const zelvane::MouseDriver& mouse = s->machine().hardware.mouse;
    EXPECT_EQ(mouse.visible, 0);
    EXPECT_EQ(mouse.x, 320);
    EXPECT_EQ(mouse.y, 240);
    EXPECT_EQ(mouse.shape.hot_x, 0);
    EXPECT_EQ(mouse.shape.hot_y, 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(mouse.shape.screen_mask[i], MouseCur4[i]) << "screen mask row " << i;
        EXPECT_EQ(mouse.shape.cursor_mask[i], MouseCur4[16 + i]) << "cursor mask row " << i;
    }
}

TEST(LauncherMenu, WithoutTheCoverReportsItAndDrawsTheMenuOnPlainLightBlue) {
    RunDir dir({"cover.dat"});
    auto s = start(dir, {"-nosound"});
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    EXPECT_EQ(s->output(), "error in open file\n");
    const Video& v = s->machine().hardware.video;
    for (const Button& b : kButtons)
        EXPECT_EQ(button_problem(v, b, 4), "") << b.command;
    for (auto [x, y] : {std::pair{0, 0}, {0, 1}, {639, 479}, {100, 300}, {kLeft - 1, 175}, {kRight + 1, 175}})
        EXPECT_EQ(at(v, x, y), 9) << "(" << x << ", " << y << ")";
    STEP(*s, "rgb 0 1 5555FF");
    STEP(*s, "rgb 201 231 FFFFFF"); // the standard colours stay: a frame's white is white
    STEP(*s, "key Esc");
    STEP(*s, "exit 0");
}

// ---------------------------------------------------------------------------------------------
// Choosing a lesson.

struct ChoiceCase {
    const char* name;
    bool music;
    int x, y;
    int entry;
    friend std::ostream& operator<<(std::ostream& os, const ChoiceCase& c) { return os << c.name; }
};

class LauncherChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(LauncherChoice, RunsTheLessonsCommandAndRebuildsTheMenuWhenItReturnsEvenByEsc) {
    const ChoiceCase& c = GetParam();
    const Button& chosen = kButtons[c.entry];
    const std::string command = std::string(chosen.command) + (c.music ? "" : " -ns");
    const Lines started = c.music ? kStartWithMusic : kStartQuiet;
    const Lines off = c.music ? kMusicOff : Lines{};
    const Lines again = c.music ? kMusicAgain : Lines{};

    RunDir dir;
    auto s = start(dir, c.music ? std::vector<std::string>{} : std::vector<std::string>{"-nosound"});
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    const std::vector<std::uint8_t> menu = screen_of(*s);

    STEP(*s, "click " + std::to_string(c.x) + " " + std::to_string(c.y));
    STEP(*s, "idle");
    STEP(*s, std::string("running ") + chosen.program);
    EXPECT_EQ(dir.journal(), started + off + Lines{command});
    // The lesson draws over the menu as it was left: the chosen button up again, its caption
    // in the feedback colour.
    const Video& v = s->machine().hardware.video;
    EXPECT_EQ(at(v, kMarkX, kMarkY), 2) << "the lesson's mark";
    for (int e = 0; e < 4; ++e)
        EXPECT_EQ(button_problem(v, kButtons[e], e == c.entry && e == 3 ? 11 : 4), "") << kButtons[e].command;

    STEP(*s, "key Esc"); // ends the lesson (status 3) and stays in the buffer
    STEP(*s, "idle");
    STEP(*s, "running tutorix");
    EXPECT_EQ(dir.journal(), started + off + Lines{command} + again);
    EXPECT_TRUE(screen_of(*s) == menu) << "the menu is built again from scratch";

    STEP(*s, "key Esc");
    STEP(*s, "exit 0");
    EXPECT_EQ(dir.journal(), started + off + Lines{command} + again + off);
}

INSTANTIATE_TEST_SUITE_P(InsideEachButton, LauncherChoice,
                         ::testing::Values(ChoiceCase{"OpenAtTopLeftCorner", true, 201, 151, 0},
                                           ChoiceCase{"ModtourAtBottomRightCorner", true, 449, 279, 1},
                                           ChoiceCase{"HandsonInTheMiddle", true, 325, 335, 2},
                                           ChoiceCase{"EndingAtTopRightCorner", true, 449, 391, 3},
                                           ChoiceCase{"QuietOpenAtBottomRightCorner", false, 449, 199, 0},
                                           ChoiceCase{"QuietModtourAtTopLeftCorner", false, 201, 231, 1},
                                           ChoiceCase{"QuietHandsonAtBottomLeftCorner", false, 201, 359, 2},
                                           ChoiceCase{"QuietEndingInTheMiddle", false, 325, 415, 3}),
                         zelvane::test::case_name);

struct MissCase {
    const char* name;
    std::vector<std::string> steps;
    friend std::ostream& operator<<(std::ostream& os, const MissCase& c) { return os << c.name; }
};

class LauncherMiss : public ::testing::TestWithParam<MissCase> {};

TEST_P(LauncherMiss, LeavesTheMenuAsItIs) {
    RunDir dir;
    auto s = start(dir, {"-nosound"});
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    const std::vector<std::uint8_t> menu = screen_of(*s);
    for (const std::string& step : GetParam().steps)
        STEP(*s, step);
    STEP(*s, "idle");
    EXPECT_EQ(dir.journal(), kStartQuiet);
    EXPECT_TRUE(screen_of(*s) == menu) << "no press feedback, no new pass";
    STEP(*s, "key Esc");
    STEP(*s, "exit 0");
}

INSTANTIATE_TEST_SUITE_P(
    PressesThatChooseNothing, LauncherMiss,
    ::testing::Values(
        MissCase{"OnTheLeftBorder", {"click 200 175"}}, MissCase{"OnTheRightBorder", {"click 450 175"}},
        MissCase{"OnATopEdge", {"click 325 150"}}, MissCase{"OnABottomEdge", {"click 325 280"}},
        MissCase{"BetweenTwoButtons", {"click 325 215"}}, MissCase{"BesideTheMenu", {"click 100 100"}},
        MissCase{"WithTheRightButton", {"click 325 175 right"}},
        MissCase{"WithTheMiddleButton", {"click 325 175 middle"}},
        MissCase{"WithBothButtons", {"move 325 175", "press right", "press left", "release left", "release right"}},
        MissCase{"HeldFromOutsideOntoAButton", {"move 100 100", "press left", "move 325 175", "idle", "release left"}}),
    zelvane::test::case_name);

// How a press reaches the menu: tapped (press and release both before the menu looks), clicked
// (each half seen by a look of its own) or held; the lesson is chosen where the press was made.
struct PressCase {
    const char* name;
    std::vector<std::string> steps;
    const char* lesson; // the command that runs, or null: nothing starts
    friend std::ostream& operator<<(std::ostream& os, const PressCase& c) { return os << c.name; }
};

class LauncherPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(LauncherPress, ChoosesTheButtonWhereThePressWasMade) {
    const PressCase& c = GetParam();
    RunDir dir;
    auto s = start(dir, {"-nosound"});
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    for (const std::string& step : c.steps)
        STEP(*s, step);
    STEP(*s, "idle");
    EXPECT_EQ(dir.journal(), c.lesson ? kStartQuiet + Lines{c.lesson} : kStartQuiet);
    if (c.lesson) STEP(*s, "key Esc"); // ends the fake lesson, and stays for the menu
    STEP(*s, "idle");
    STEP(*s, "running tutorix");
    STEP(*s, "key Esc");
    STEP(*s, "exit 0");
}

INSTANTIATE_TEST_SUITE_P(
    TapsClicksAndHeldButtons, LauncherPress,
    ::testing::Values(
        PressCase{"TapOnOpen", {"tap 325 175"}, "open -wmz -ns"},
        PressCase{"TapOnModtour", {"tap 201 231"}, "modtour -wmz -ns"},
        PressCase{"TapOnHandson", {"tap 449 359"}, "handson -wmz -ns"},
        PressCase{"TapOnEnding", {"tap 325 415"}, "ending -wmz -ns"},
        PressCase{"ClickOnEnding", {"click 325 415"}, "ending -wmz -ns"},
        PressCase{"HeldOnHandson", {"move 325 335", "press", "idle", "release"}, "handson -wmz -ns"},
        PressCase{"PressedOnOpenReleasedBeside", {"move 325 175", "press", "move 100 100", "release"}, "open -wmz -ns"},
        PressCase{"TapOnABorder", {"tap 200 175"}, nullptr}, PressCase{"TapBesideTheMenu", {"tap 100 100"}, nullptr},
        PressCase{"TapWithTheRightButton", {"tap 325 175 right"}, nullptr},
        PressCase{
            "TapWhileTheRightButtonIsHeld", {"move 325 175", "press right", "tap 325 175", "release right"}, nullptr}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// The tap that ends a lesson is over before the menu comes back: the menu starts nothing, and
// the next tap starts a lesson again.
TEST(LauncherMenu, TheTapThatEndsALessonStartsNothingAtTheMenu) {
    RunDir dir;
    auto s = start(dir, {"-nosound"});
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    STEP(*s, "tap 325 255");
    STEP(*s, "idle");
    STEP(*s, "running modtour");
    STEP(*s, "tap 325 255"); // ends the fake lesson, over the second button
    STEP(*s, "idle");
    STEP(*s, "running tutorix");
    EXPECT_EQ(dir.journal(), kStartQuiet + Lines{"modtour -wmz -ns"});
    STEP(*s, "tap 325 335");
    STEP(*s, "idle");
    STEP(*s, "running handson");
    const Lines both = {"modtour -wmz -ns", "handson -wmz -ns"};
    EXPECT_EQ(dir.journal(), kStartQuiet + both);
    STEP(*s, "key Enter");
    STEP(*s, "idle");
    STEP(*s, "key Esc");
    STEP(*s, "exit 0");
}

TEST(LauncherMenu, AButtonStillHeldWhenTheMenuReturnsStartsNothingUntilPressedAgain) {
    RunDir dir;
    auto s = start(dir, {});
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    STEP(*s, "click 325 335");
    STEP(*s, "idle");
    Lines expected = kStartWithMusic + kMusicOff + Lines{"handson -wmz"};
    EXPECT_EQ(dir.journal(), expected);

    STEP(*s, "press left"); // the lesson ends on the press; the button stays down
    STEP(*s, "idle");
    expected = expected + kMusicAgain;
    EXPECT_EQ(dir.journal(), expected);
    // the new pass put the pointer over the second button
    EXPECT_EQ(s->machine().hardware.mouse.x, 320);
    EXPECT_EQ(s->machine().hardware.mouse.y, 240);
    STEP(*s, "release left");
    STEP(*s, "idle");
    EXPECT_EQ(dir.journal(), expected);

    STEP(*s, "press left");
    STEP(*s, "idle");
    STEP(*s, "running modtour");
    expected = expected + kMusicOff + Lines{"modtour -wmz"};
    EXPECT_EQ(dir.journal(), expected);
    STEP(*s, "release left");
    STEP(*s, "key Enter");
    STEP(*s, "idle");
    STEP(*s, "key Esc");
    STEP(*s, "exit 0");
    EXPECT_EQ(dir.journal(), expected + kMusicAgain + kMusicOff);
}

TEST(LauncherMenu, DropsKeysOtherThanEscSoEscStillEndsItAndNoLessonGetsThem) {
    RunDir dir;
    auto s = start(dir, {"-nosound"});
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    STEP(*s, "type x");
    STEP(*s, "key Enter");
    STEP(*s, "key F1");
    STEP(*s, "idle");
    const zelvane::Keyboard& keys = s->machine().hardware.keyboard;
    EXPECT_EQ(keys.head, keys.tail) << "the buffer is empty again";

    STEP(*s, "type q");
    STEP(*s, "click 325 255");
    STEP(*s, "idle");
    EXPECT_EQ(dir.journal(), kStartQuiet + Lines{"modtour -wmz -ns"}) << "no key reached the lesson";
    STEP(*s, "key Enter");
    STEP(*s, "idle");

    STEP(*s, "type a");
    STEP(*s, "key Esc");
    STEP(*s, "exit 0");
    STEP(*s, "mode 03");
}

} // namespace
