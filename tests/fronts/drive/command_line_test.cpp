// zelvane-drive as other tests call it: its options, a session script, and the exit status
// with what it says on standard error.
#include "zelvane/drive.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include "zelvane/test/case_name.h"

// Runs the tool as a separate process and judges it from outside, by its exit status and what it
// wrote to its two output streams. drive() spawns DRIVE_TOOL with the given arguments, both
// streams redirected into files, waits for it to end and hands the results back in a DriveRun.
// Three tests cover the help text and whole scripts, and one the printed progress record.
// DriveExitStatus runs a table in which status 0 goes with steps that held, 1 with an expectation
// that failed, and 2 with bad usage, a failed start or a timeout.
extern char** environ;

namespace zelvane::drive {
namespace {

struct DriveRun {
    // Stays -1 when the spawn fails. No exit status has that value, so a comparison with an
    // expected status fails too.
    int status = -1;
    std::string out, err;
};

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

DriveRun drive(std::vector<std::string> args) {
    // The process id keeps test processes that run at the same time apart. Calls within one
    // process reuse the name, which works because each call removes the directory before it
    // returns.
    auto dir = std::filesystem::temp_directory_path() / ("zv-drive-cli-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The tool's path becomes argv[0]. It has to go in before the pointers below are taken,
    // because an insertion moves the strings.
    args.insert(args.begin(), DRIVE_TOOL);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files rather than pipes: the tool can write any amount while waitpid() blocks here, with
    // nobody reading.
    posix_spawn_file_actions_addopen(&actions, 1, (dir / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    DriveRun run;
    if (posix_spawn(&pid, DRIVE_TOOL, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A tool ended by a signal gives 128 plus the signal's number, so SIGKILL (9) shows as 137
        // and cannot pass for the 0, 1 or 2 that the tests expect.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = slurp(dir / "out");
    run.err = slurp(dir / "err");
    std::filesystem::remove_all(dir);
    return run;
}

TEST(DriveCommandLine, HelpPrintsTheInterface) {
    DriveRun r = drive({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kUsage);
}

TEST(DriveCommandLine, SessionScriptHolds) {
    DriveRun r = drive({"-C", DRIVE_PROGRAMS, "-s", SESSIONS_DIR "/parent_and_child.steps", "drive_parent"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("child returned 3"), std::string::npos); // passed through as well as kept
}

TEST(DriveCommandLine, PrintsTheProgressRecord) {
    // Esc ends the parent with status 7, but no step asks about that, and the test leaves the
    // tool's own status unchecked. Only the printed record counts.
    DriveRun r = drive({"-C", DRIVE_PROGRAMS, "-e", "idle", "-e", "progress", "-e", "key Esc", "drive_parent"});
    EXPECT_NE(r.out.find("progress: none\n"), std::string::npos) << r.out;
}

// A script is read whole before the program starts: a bad line at its end costs no session.
TEST(DriveCommandLine, BadLineOfAScriptStartsNoProgram) {
    const auto script =
        std::filesystem::temp_directory_path() / ("zv-drive-bad-" + std::to_string(getpid()) + ".steps");
    // The first two lines are good steps and the third lacks its Y, hence the ":3:" expected
    // below. The unnamed stream is closed at the end of this statement, so the file is complete
    // before the tool reads it.
    std::ofstream(script) << "idle\nstdout parent ready\nclick 1\n";
    DriveRun r = drive({"-C", DRIVE_PROGRAMS, "-s", script.string(), "drive_parent"});
    std::filesystem::remove(script);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(script.string() + ":3: bad step \"click 1\"; the form is: click X Y"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("parent ready"), std::string::npos) << "the program ran: " << r.out;
}

struct StatusCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* said; // on standard error
    friend std::ostream& operator<<(std::ostream& os, const StatusCase& c) { return os << c.name; }
};

class DriveExitStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(DriveExitStatus, SaysWhatHappened) {
    std::vector<std::string> args{"-C", DRIVE_PROGRAMS};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    DriveRun r = drive(args);
    EXPECT_EQ(r.status, GetParam().status);
    // An empty text is found in any output, so rows with "" check the status alone.
    EXPECT_NE(r.err.find(GetParam().said), std::string::npos) << r.err;
}

// The status is the verdict on the steps, not the program's own: after Esc the parent ends with 7,
// "exit 0" does not hold, and the tool returns 1. In NoVgaCard the parent returns 1, "exit 1"
// holds, and the tool returns 0. The pixel rows rely on the parent's red square, colour 4, which
// covers the corner.
INSTANTIATE_TEST_SUITE_P(
    Ends, DriveExitStatus,
    ::testing::Values(
        StatusCase{"EveryStepHeld", {"-e", "idle", "-e", "pixel 0 0 4", "drive_parent"}, 0, ""},
        StatusCase{"PixelExpectationFails",
                   {"-e", "idle", "-e", "pixel 0 0 9", "drive_parent"},
                   1,
                   "step 2 (-e 2) \"pixel 0 0 9\": pixel: colour 4"},
        StatusCase{
            "ExitStatusDiffers", {"-e", "idle", "-e", "key Esc", "-e", "exit 0", "drive_parent"}, 1, "exit: status 7"},
        StatusCase{"StdoutMissing", {"-e", "idle", "-e", "stdout goodbye", "drive_parent"}, 1, "parent ready"},
        StatusCase{"NoVgaCard", {"--no-vga", "-e", "exit 1", "drive_parent"}, 0, ""},
        StatusCase{"IdleTimesOut",
                   {"--timeout", "300", "-e", "idle", "-e", "click 2 2", "-e", "press", "-e", "idle", "sleep", "5"},
                   2,
                   "not settled"},
        StatusCase{"ProgramMissing", {"no_such_program"}, 2, "no_such_program"},
        StatusCase{"NoProgram", {"-e", "idle"}, 2, "no program given"},
        StatusCase{"UnknownOption", {"--fast", "drive_parent"}, 2, "unknown option --fast"},
        StatusCase{"BadSpeed", {"--speed", "slow", "drive_parent"}, 2, "fast or real"},
        StatusCase{"BadTimeout", {"--timeout", "soon", "drive_parent"}, 2, "--timeout"},
        StatusCase{"MissingScript",
                   {"-s", "/nonexistent.steps", "drive_parent"},
                   2,
                   "cannot read steps from /nonexistent.steps: No such file or directory"},
        StatusCase{"ScriptIsAFolder", {"-s", "/", "drive_parent"}, 2, "cannot read steps from /: Is a directory"},
        StatusCase{"BadStep", {"-e", "wiggle", "drive_parent"}, 2, "unknown step"},
        StatusCase{"ProgressNotSaid",
                   {"-e", "idle", "-e", "progress menu", "drive_parent"},
                   1,
                   "progress: the record says \"none\""},
        StatusCase{"ProgressWaitedForInVain",
                   {"--timeout", "200", "-e", "wait progress menu", "drive_parent"},
                   2,
                   "wait progress menu: still progress: the record says \"none\" after 200 ms"},
        StatusCase{"ProgressWaitWithoutText", {"-e", "wait progress", "drive_parent"}, 2, "wait progress TEXT"},
        StatusCase{"AudioWithoutFile", {"--audio"}, 2, "--audio needs a value"},
        StatusCase{"AudioFileUnwritable",
                   {"--audio", "/nonexistent/session.wav", "drive_parent"},
                   2,
                   "--audio: /nonexistent/session.wav"}),
    zelvane::test::case_name);

} // namespace
} // namespace zelvane::drive
