// The framework as a user meets it: a window of its controls started under the test driver,
// with its start-up checks, its out-of-memory end and a few journeys through the controls.
#include "framework_fixture.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include "zelvane/test/case_name.h"
#include "zelvane/test/temp_dir.h"
#include "zelvane/test/session.h"

extern char** environ;

namespace {

struct Session {
    const char* name;
    friend void PrintTo(const Session& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> options; // the driver's
    bool font;                        // the working directory holds the font
    std::vector<std::string> args;    // the window program's
    std::vector<std::string> steps;
};

struct Outcome {
    int status = -1;
    std::string output; // the driver's standard output and error together
};

// An empty working directory, for the start-up without a font.
const std::filesystem::path& empty_dir() {
    static const zelvane::test::TempDir dir("framework-empty");
    return dir.path();
}

Outcome drive(const Session& s) {
    std::vector<std::string> words{ZELVANE_DRIVE, "-C", (s.font ? fixture::font_dir() : empty_dir()).string()};
    words.insert(words.end(), s.options.begin(), s.options.end());
    for (const std::string& step : s.steps) {
        words.emplace_back("-e");
        words.push_back(step);
    }
    words.emplace_back("--");
    words.emplace_back(FRAMEWORK_WINDOW);
    words.insert(words.end(), s.args.begin(), s.args.end());
    const zelvane::test::DriveRun run = zelvane::test::run_drive(words, empty_dir() / (std::string(s.name) + ".log"));
    return {run.status, run.output};
}

class WindowSessions : public ::testing::TestWithParam<Session> {};

TEST_P(WindowSessions, EveryStepHolds) {
    const Outcome outcome = drive(GetParam());
    EXPECT_EQ(outcome.status, 0) << outcome.output;
}

const std::string kNoVga = "--no-vga";
const std::string kNoMouse = "--no-mouse";

INSTANTIATE_TEST_SUITE_P(
    Journeys, WindowSessions,
    ::testing::Values(
        // the checks run in the order graphics, mouse, font
        Session{"GraphicsFailureIsReportedFirst",
                {kNoVga, kNoMouse},
                false,
                {},
                {"exit 1", "stdout Initalize graphics drivers failure!\\n"}},
        Session{"MissingMouseDriverBeforeTheFont",
                {kNoMouse},
                false,
                {},
                {"exit 1", "stdout Mouse driver is not installed!\\n"}},
        Session{"MissingFontAfterGraphicsWereEnteredAndLeft",
                {},
                false,
                {},
                {"exit 1", "stdout Open Chinese font library Error!\\n", "mode 03"}},
        Session{"OutOfMemoryWaitsForAKeyFromTheWindow",
                {},
                true,
                {"--starve"},
                {"idle", "stdout \\a\\aSorry,a memory allocation failed\\n", "running framework_window", "key Enter",
                 "exit 1", "mode 03"}},
        Session{"TypedNameIsWhatTheButtonReads",
                {},
                true,
                {},
                {"idle", "click 300 210", "key End", "type x", "key Left", "key Backspace", "key Enter",
                 "click 300 160", "exit 0", "stdout field: 3d.FLx\\n"}},
        Session{"HintStaysInTheStatusBarAfterThePointerLeaves",
                {},
                true,
                {},
                // the fixture glyphs of the two hints differ at (24, 465)
                {"idle", "rgb 300 300 C6C6C6", "pixel 301 155 0", "pixel 302 156 15", "move 300 160", "idle",
                 "pixel 20 463 4", "pixel 24 465 4", "move 100 100", "idle", "pixel 24 465 4", "move 300 240", "idle",
                 "pixel 20 463 4", "pixel 24 465 7", "click 300 240", "exit 0"}},
        Session{"ReleaseOutsideThePressedButtonRunsNothing",
                {},
                true,
                {},
                {"idle", "move 300 160", "press", "idle", "pixel 220 150 0", "move 100 100", "idle", "pixel 220 150 7",
                 "release", "idle", "running framework_window", "click 300 240", "exit 0"}},
        Session{"EndOfTheLoopClosesTheGraphics", {}, true, {}, {"idle", "click 300 240", "exit 0", "mode 03"}}),
    zelvane::test::case_name);

} // namespace
