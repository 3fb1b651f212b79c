// The exercise end to end, as a learner meets it: what it refuses to start with, its first
// screen, the whole lesson through to the player, and the journeys as session scripts.
#include "exercise_fixture.h"

namespace {

using namespace exercise;

// ---------------------------------------------------------------------------------------------
// Refusals and start-up failures: a fixed message, a status, nothing drawn and no music.

struct Refusal {
    const char* name;
    std::vector<std::string> args;
    bool vga;
    bool font;
    const char* said;
    int status;
    friend std::ostream& operator<<(std::ostream& os, const Refusal& c) { return os << c.name; }
};

class HandsonRefuses : public Handson, public testing::WithParamInterface<Refusal> {};

TEST_P(HandsonRefuses, WithItsMessageAndStatus) {
    const Refusal& c = GetParam();
    if (!c.font) fs::remove(dir_ / "hzk16");
    auto s = start(c.args, c.vga);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->run("exit " + std::to_string(c.status)));
    EXPECT_EQ(s->output(), c.said);
    EXPECT_EQ(s->machine().hardware.video.mode, 0x03);
    EXPECT_TRUE(events().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandsonRefuses,
    testing::Values(Refusal{"NoArguments", {}, true, true, "This program should run under TUTORIX.", 1},
                    Refusal{"TokenInMixedCase", {"-Wmz"}, true, true, "This program should run under TUTORIX.", 1},
                    Refusal{"TokenWithoutDash", {"wmz"}, true, true, "This program should run under TUTORIX.", 1},
                    Refusal{"SoundFlagAlone", {"-ns"}, true, true, "This program should run under TUTORIX.", 1},
                    Refusal{"NoVgaCard",
                            {"-wmz"},
                            false,
                            true,
                            "Graphics error:Graphics hardware not detected\nCheck your VGA card.\n",
                            1},
                    Refusal{"NoFontFile", {"-wmz"}, true, false, "Error:can't open chinese font!", 0}),
    zelvane::test::case_name);

// ---------------------------------------------------------------------------------------------
// The first screen.

TEST_F(Handson, FirstScreenShowsWindowsPicturesExitButtonAndFirstCaption) {
    plain_pictures();
    auto s = start({"-wmz"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(steps(*s, {"idle", "mode 12"}));

    EXPECT_EQ(pixel(*s, 0, 0), 5); // the background shows round the title window
    EXPECT_EQ(pixel(*s, 639, 479), 5);
    EXPECT_EQ(pixel(*s, 200, 10), 1);  // title window's title bar
    EXPECT_EQ(pixel(*s, 250, 190), 1); // work window's title bar
    EXPECT_EQ(pixel(*s, 450, 70), 1);  // hint window's title bar
    // the side picture's corners, and the title window's face just outside them
    EXPECT_EQ(pixel(*s, 400, 140), 3);
    EXPECT_EQ(pixel(*s, 527, 369), 3);
    EXPECT_EQ(pixel(*s, 399, 200), 7);
    EXPECT_EQ(pixel(*s, 528, 369), 7);
    EXPECT_EQ(pixel(*s, 400, 370), 7);
    EXPECT_TRUE(shows(*s, kArea, [](int, int) { return 7; })); // the TOP view, nothing drawn on it yet
    EXPECT_TRUE(shows_caption(*s, 1));

    // The exit button: its label over the face, and an icon in its place.
    Expected label(dir_ / "hzk16", 7);
    label.text(546, 427, gb2312("退　出"), 0);
    EXPECT_TRUE(shows(*s, Rect{544, 426, 596, 443}, std::cref(label)));
    int icon_pixels = 0;
    for (int y = 386; y <= 422; ++y)
        for (int x = 553; x <= 588; ++x)
            icon_pixels += pixel(*s, x, y) != 7;
    EXPECT_GT(icon_pixels, 100);

    // The pointer shows at the wait and may go anywhere.
    EXPECT_GE(s->machine().hardware.mouse.visible, 0);
    ASSERT_TRUE(steps(*s, {"move 639 479"}));
    EXPECT_EQ(s->machine().hardware.mouse.x, 639);
    EXPECT_EQ(events(), kMusicStarts);
}

// ---------------------------------------------------------------------------------------------
// The whole lesson, with the real pictures, each caption checked where the learner sees it.

struct LessonRun {
    const char* name;
    std::vector<std::string> args;
    bool sound;
    friend std::ostream& operator<<(std::ostream& os, const LessonRun& c) { return os << c.name; }
};

class HandsonLesson : public Handson, public testing::WithParamInterface<LessonRun> {};

TEST_P(HandsonLesson, RunsThroughToThePlayer) {
    const LessonRun& c = GetParam();
    auto s = start(c.args);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->run("idle"));
    for (int n = 1; n <= 7; ++n) {
        EXPECT_TRUE(shows_caption(*s, n));
        ASSERT_TRUE(steps(*s, kAdvance));
    }
    ASSERT_TRUE(steps(*s, drag({100, 250}, {{150, 300}, {200, 330}})));
    EXPECT_TRUE(shows_caption(*s, 8)); // while the thickness line is drawn
    ASSERT_TRUE(steps(*s, drag({250, 260}, {{250, 330}})));
    for (int n = 10; n <= 12; ++n) {
        EXPECT_TRUE(shows_caption(*s, n));
        ASSERT_TRUE(steps(*s, kAdvance));
    }
    ASSERT_TRUE(s->run("exit 0"));

    EXPECT_NE(s->output().find("animview ran\n"), std::string::npos);
    EXPECT_EQ(s->output().find("s wrote this"), std::string::npos);
    // after the player has returned nothing is drawn over its screen
    EXPECT_TRUE(shows(*s, Rect{0, 0, 639, 479}, [](int, int) { return 2; }));

    const std::vector<std::string> player{"animview args=0 mode=12"};
    const std::vector<std::string> sounds =
        joined({kMusicStarts, repeat({"s kyrl.dat"}, 10), {"stopsong", "quitsound"}, player});
    EXPECT_EQ(events(), c.sound ? sounds : player);
}

INSTANTIATE_TEST_SUITE_P(Cases, HandsonLesson,
                         testing::Values(LessonRun{"SoundOn", {"-wmz"}, true},
                                         LessonRun{"SoundOff", {"-wmz", "-ns"}, false},
                                         LessonRun{"SoundOffInCapitals", {"-WMZ", "-NS"}, false},
                                         LessonRun{"OtherSecondArgumentKeepsSound", {"-wmz", "-s"}, true},
                                         LessonRun{"SoundOffWithMoreArguments", {"-wmz", "-ns", "x"}, false}),
                         zelvane::test::case_name);

// ---------------------------------------------------------------------------------------------
// The user journeys as session scripts, through the test driver's command line.

class HandsonSession : public Handson, public testing::WithParamInterface<const char*> {};

TEST_P(HandsonSession, ScriptHolds) {
    const std::string script = std::string(SESSIONS_DIR) + "/" + GetParam() + ".steps";
    const zelvane::test::DriveRun run = zelvane::test::run_drive(
        {DRIVE_TOOL, "-C", dir_.string(), "-s", script, "--", "handson", "-wmz"}, dir_ / "drive.out");
    EXPECT_EQ(run.status, 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Journeys, HandsonSession, testing::Values("handson_lesson", "handson_leave"),
                         zelvane::test::case_name);

} // namespace
