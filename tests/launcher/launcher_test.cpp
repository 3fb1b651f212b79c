// tutorix end to end: how it fails and says why, and whole journeys with the real programs.
#include "launcher_fixture.h"

namespace {

using namespace launcher;

// ---------------------------------------------------------------------------------------------
// Ways out at start-up.

struct FailureCase {
    const char* name;
    bool music;
    bool mouse, vga, font;
    std::string said;
    int status;
    friend std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.name; }
};

class LauncherFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(LauncherFailure, SaysWhyStopsTheMusicAndEnds) {
    const FailureCase& c = GetParam();
    RunDir dir(c.font ? std::set<std::string>{} : std::set<std::string>{"hzk16"});
    Options options;
    options.mouse = c.mouse;
    options.vga = c.vga;
    auto s = start(dir, c.music ? std::vector<std::string>{} : std::vector<std::string>{"-nosound"}, options);
    ASSERT_TRUE(s);
    const Lines expected = c.music ? kStartWithMusic + kMusicOff : kStartQuiet;
    if (!c.vga) {
        // the driver can type, so the message waits for a key, with the music already off
        STEP(*s, "idle");
        STEP(*s, "running tutorix");
        EXPECT_EQ(s->output(), c.said);
        EXPECT_EQ(dir.journal(), expected);
        STEP(*s, "key Space");
    }
    STEP(*s, "exit " + std::to_string(c.status));
    EXPECT_EQ(s->output(), c.said);
    EXPECT_EQ(dir.journal(), expected);
    STEP(*s, "mode 03");
}

const std::string kNoVga = std::string("Graphics error:") + grapherrormsg(grNotDetected) + "\nCheck your VGA card.\n";

INSTANTIATE_TEST_SUITE_P(
    Missing, LauncherFailure,
    ::testing::Values(FailureCase{"Mouse", true, false, true, true, "Mouse Driver not found,exiting...\n", 1},
                      FailureCase{"MouseQuiet", false, false, true, true, "Mouse Driver not found,exiting...\n", 1},
                      FailureCase{"Vga", true, true, false, true, kNoVga, 1},
                      FailureCase{"VgaQuiet", false, true, false, true, kNoVga, 1},
                      FailureCase{"Font", true, true, true, false, "Error:can't open chinese font!", 0},
                      FailureCase{"FontQuiet", false, true, true, false, "Error:can't open chinese font!", 0}),
    zelvane::test::case_name);

TEST(LauncherStart, MissingPlayOrLessonIsReportedByTheInterpreterAndTheMenuGoesOn) {
    RunDir dir({"play", "open"});
    // nothing of the same name elsewhere on the search path may stand in for them
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", "/nonexistent", 1);
    auto s = start(dir, {"-nosound"});
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(s);
    STEP(*s, "idle");
    EXPECT_EQ(s->output(), "Bad command or file name\n");
    const std::vector<std::uint8_t> menu = screen_of(*s);
    STEP(*s, "click 325 175");
    STEP(*s, "idle");
    EXPECT_EQ(s->output(), "Bad command or file name\nBad command or file name\n");
    EXPECT_TRUE(screen_of(*s) == menu);
    EXPECT_EQ(dir.journal(), Lines{});
    STEP(*s, "key Esc");
    STEP(*s, "exit 0");
}

// ---------------------------------------------------------------------------------------------
// The user journeys kept as session scripts, played by zelvane-drive with the real programs.

struct Journey {
    const char* script;
    std::vector<std::string> driver_options;
    std::vector<std::string> args;
    friend std::ostream& operator<<(std::ostream& os, const Journey& j) { return os << j.script; }
};

class LauncherJourney : public ::testing::TestWithParam<Journey> {};

TEST_P(LauncherJourney, PlaysThroughWithTheRealPrograms) {
    const Journey& j = GetParam();
    std::vector<std::string> words = {DRIVE_TOOL, "-C", ZELVANE_RUN_DIR};
    words.insert(words.end(), j.driver_options.begin(), j.driver_options.end());
    words.insert(words.end(), {"-s", std::string(SESSIONS_DIR) + "/" + j.script + ".steps", "--", "./tutorix"});
    words.insert(words.end(), j.args.begin(), j.args.end());
    unsetenv("ZELVANE_MUSIC_LOG");
    // what the driver says goes to a file of this case's own: the cases may run side by side
    const zelvane::test::TempDir out("journey");
    const zelvane::test::DriveRun run = zelvane::test::run_drive(words, out.file("drive.out"));
    EXPECT_EQ(run.status, 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Sessions, LauncherJourney,
                         ::testing::Values(Journey{"launcher_lesson_and_back", {}, {}},
                                           Journey{"launcher_lesson_and_back", {}, {"-nosound"}},
                                           Journey{"launcher_open_and_ending", {}, {}},
                                           Journey{"launcher_open_and_ending", {}, {"-nosound"}},
                                           Journey{"launcher_without_vga", {"--no-vga"}, {}}),
                         [](const ::testing::TestParamInfo<Journey>& info) {
                             std::string name = info.param.script;
                             if (!info.param.args.empty()) name += "_quiet";
                             return name;
                         });

} // namespace
