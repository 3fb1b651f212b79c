// A driven session of two programs on one screen: the parent draws and runs the child on a
// click, the child draws over the parent's picture and returns on the next click, and
// switching the power off ends whatever runs.
#include "zelvane/program_lookup.h"
#include "zelvane/drive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

#include "zelvane/test/case_name.h"

namespace zelvane::drive {
namespace {

// Drives real programs through a Session: start() launches one, run() carries out a step given as
// text, and the StepResult tells a step that held from an expectation that failed (Failed) and a
// step that could not be carried out (Error). Input steps mostly follow an "idle", because the
// programs reset the mouse driver before they wait, which forgets any press made earlier.
// expect_held() reports a bad step and lets the test go on, so the session pointer is checked with
// ASSERT_TRUE before the first step.
std::unique_ptr<Session> start_parent(Options options = {}) {
    // These three settings replace whatever the caller passed; the others, such as vga and mouse,
    // come through. A test that needs its own timeout has to call Session::start() itself.
    options.dir = DRIVE_PROGRAMS;
    options.forward_output = false;
    options.timeout_ms = 5000;
    std::string error;
    auto session = Session::start(options, {"drive_parent"}, &error);
    EXPECT_TRUE(session) << error;
    return session;
}

void expect_held(const StepResult& r, const char* step) {
    EXPECT_TRUE(r) << step << ": " << r.message;
}

// Looks through the program slots of the session's machine for a child that is still alive, so a
// slot whose process has ended does not count. Returns 0 when there is none.
std::int32_t child_pid(Session& s) {
    for (const ProgramSlot& slot : s.machine().session.programs)
        if (std::string_view(slot.name) == "drive_child" && process_alive(slot.pid.load())) return slot.pid.load();
    return 0;
}

TEST(DriveSession, ChildDrawsOverTheParentsScreenAndItsPictureStaysAfterItReturns) {
    auto s = start_parent();
    ASSERT_TRUE(s);
    expect_held(s->run("idle"), "idle");
    // The number is hexadecimal: the parent's VGAHI is BIOS mode 12h.
    expect_held(s->run("mode 12"), "mode");
    // The parent fills 0 to 99 in both directions with colour 4, so (10, 10) is inside its square
    // and (120, 120) still background.
    expect_held(s->run("pixel 10 10 4"), "parent's square");
    expect_held(s->run("pixel 120 120 0"), "background");
    expect_held(s->run("stdout parent ready\\n"), "stdout");
    EXPECT_EQ(s->run("running drive_child").outcome, Outcome::Failed);

    // The place does not matter to the programs, which look only at the count of left presses.
    expect_held(s->run("click 300 300"), "click");
    expect_held(s->run("idle"), "idle with the child");
    expect_held(s->run("running drive_child"), "child running");
    // The parent is still there, held in run_command() until the child returns. The step takes the
    // name in capitals and with its extension too.
    expect_held(s->run("running DRIVE_PARENT.EXE"), "parent running");
    expect_held(s->run("pixel 10 10 4"), "parent's square outside the child's");
    // The child fills 50 to 149, so (60, 60) lies in both squares and shows whose colour is on
    // top, while (120, 120) lies in the child's alone.
    expect_held(s->run("pixel 60 60 2"), "child's square over the parent's");
    expect_held(s->run("pixel 120 120 2"), "child's square");
    expect_held(s->run("rgb 120 120 00AA00"), "child's green as shown");

    expect_held(s->run("click 300 300 left"), "click for the child");
    expect_held(s->run("idle"), "idle after the child");
    EXPECT_EQ(s->run("running drive_child").outcome, Outcome::Failed);
    expect_held(s->run("stdout child returned 3"), "child's status");
    expect_held(s->run("pixel 120 120 2"), "child's picture remains");
}

TEST(DriveSession, PowerOffEndsParentAndChild) {
    auto s = start_parent();
    ASSERT_TRUE(s);
    expect_held(s->run("idle"), "idle");
    expect_held(s->run("click 1 1"), "click");
    expect_held(s->run("idle"), "idle with the child");
    // Taken while the child runs, since child_pid() finds live processes only.
    const std::int32_t child = child_pid(*s);
    ASSERT_NE(child, 0);
    s->shutdown();
    EXPECT_EQ(s->exit_status(), 0); // ended at its poll, not killed
    // A live process with this number is not proof that the child survived, as the system may have
    // given the number away again. It counts only if its process group is still the session's.
    EXPECT_FALSE(process_alive(child) && getpgid(child) == s->pid());
}

TEST(DriveSession, ClickWhileOnlyOtherButtonsAreDownStillCountsForTheChild) {
    auto s = start_parent();
    ASSERT_TRUE(s);
    expect_held(s->run("idle"), "idle");
    // Nothing releases the right button, so the left press arrives with another button already
    // down. The parent asks the driver for the left button's presses (bx = 0) and has to see it
    // all the same.
    expect_held(s->run("press right"), "right press is seen");
    expect_held(s->run("click 5 5"), "left click");
    expect_held(s->run("idle"), "idle");
    expect_held(s->run("running drive_child"), "child started by the left click");
}

// A tap is over before the parent looks; the child still counts it as its click.
TEST(DriveSession, TapReachesAProgramThatCountsPresses) {
    auto s = start_parent();
    ASSERT_TRUE(s);
    expect_held(s->run("idle"), "idle");
    expect_held(s->run("tap 300 300"), "tap");
    expect_held(s->run("idle"), "idle with the child");
    expect_held(s->run("running drive_child"), "child started by the tap");
    // The tap has released its button by itself; no separate release step is needed.
    EXPECT_EQ(s->machine().hardware.mouse.buttons, 0);
    expect_held(s->run("tap 300 300 left"), "tap for the child");
    expect_held(s->run("idle"), "idle after the child");
    expect_held(s->run("stdout child returned 3"), "child's status");
}

// The press ends the only program: the release has nobody to reach, and the click still holds;
// a release step of its own, with nobody left, does not.
TEST(DriveSession, ClickWhosePressEndsEveryProgramHolds) {
    Options options;
    options.dir = DRIVE_PROGRAMS;
    options.forward_output = false;
    options.timeout_ms = 5000;
    std::string error;
    // Without -wmz the child would return 1 at once and never wait for the click.
    auto s = Session::start(options, {"drive_child", "-wmz"}, &error);
    ASSERT_TRUE(s) << error;
    expect_held(s->run("idle"), "idle");
    expect_held(s->run("click 5 5"), "click");
    // 3 is what the child returns after a click; Esc would have given 8.
    expect_held(s->run("exit 3"), "exit");
    EXPECT_EQ(s->run("press").outcome, Outcome::Error);
}

TEST(DriveSession, EscEndsTheParentWithItsStatus) {
    auto s = start_parent();
    ASSERT_TRUE(s);
    expect_held(s->run("idle"), "idle");
    expect_held(s->run("key Esc"), "key");
    // A failed expectation does not end the session: the same question with the right number holds
    // on the next line.
    EXPECT_EQ(s->run("exit 6").outcome, Outcome::Failed);
    expect_held(s->run("exit 7"), "exit");
    expect_held(s->run("stdout esc\\n"), "stdout");
    EXPECT_EQ(s->run("key Enter").outcome, Outcome::Error); // nobody left to read it
}

TEST(DriveSession, NoMouseAndNoVgaReachThePrograms) {
    Options no_vga;
    no_vga.vga = false;
    auto s = start_parent(no_vga);
    ASSERT_TRUE(s);
    // Without the card initgraph() fails, so the parent prints its error and returns 1 without
    // waiting for any input.
    expect_held(s->run("exit 1"), "exit");
    expect_held(s->run("stdout Graphics error:"), "stdout");
    // Taking away the card leaves the mouse in place; the two options are independent.
    EXPECT_EQ(s->machine().hardware.mouse.present, 1);
    Options no_mouse;
    no_mouse.mouse = false;
    auto t = start_parent(no_mouse);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->machine().hardware.mouse.present, 0);
}

// The parent shows its square at once and the child's only after the click; wait takes the
// picture as it comes and gives up, naming what it saw, when it never comes.
TEST(DriveSession, WaitHoldsOnceTheExpectationHoldsAndTimesOutWhenItNeverDoes) {
    Options options;
    options.dir = DRIVE_PROGRAMS;
    options.forward_output = false;
    std::string error;
    auto s = Session::start(options, {"drive_parent"}, &error);
    ASSERT_TRUE(s) << error;
    expect_held(s->run("wait pixel 10 10 4"), "the parent's square, as soon as it is drawn");
    expect_held(s->run("idle"), "the parent waits for the click");
    expect_held(s->run("click 300 300"), "click");
    expect_held(s->run("wait running drive_child"), "the child, once it has started");
    expect_held(s->run("wait pixel 120 120 2"), "the child's square, once it is drawn");
    // Ends the first session before the next one starts with a shorter timeout.
    s.reset();

    options.timeout_ms = 500;
    auto t = Session::start(options, {"drive_parent"}, &error);
    ASSERT_TRUE(t) << error;
    expect_held(t->run("idle"), "idle");
    const auto start = std::chrono::steady_clock::now();
    // The square is colour 4 and stays so, so 9 never comes. Running out of time is an Error,
    // where the same expectation without wait would be Failed.
    const StepResult never = t->run("wait pixel 10 10 9");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(never.outcome, Outcome::Error);
    EXPECT_NE(never.message.find("colour 4"), std::string::npos) << never.message;
    // The lower bound shows that the step used its whole timeout and did not give up at the first
    // mismatch.
    EXPECT_GE(waited, std::chrono::milliseconds(500));
}

TEST(DriveSession, MissingProgramDoesNotStart) {
    std::string error;
    Options options;
    options.dir = DRIVE_PROGRAMS;
    auto s = Session::start(options, {"no_such_program"}, &error);
    EXPECT_FALSE(s);
    EXPECT_NE(error.find("no_such_program"), std::string::npos);
}

// A snapshot that cannot be written whole (here past the file size limit, which the driver meets
// with SIGXFSZ ignored) is a step that fails with the reason, and leaves no half picture.
TEST(DriveSession, SnapshotPastTheFileSizeLimitSaysWhyAndLeavesNothing) {
    auto s = start_parent();
    ASSERT_TRUE(s);
    expect_held(s->idle(), "idle");
    const std::string path = ::testing::TempDir() + "zv-snapshot-" + std::to_string(getpid()) + ".png";
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, whose text
    // is the "File too large" expected below.
    auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the old value can be
    // restored without privileges.
    small.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const StepResult r = s->snapshot(path);
    // The limit holds for the whole process, including any file the test output goes to, so it is
    // lifted before the first EXPECT. The signal stays ignored until then, or a write in between
    // could end the test.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(r.outcome, Outcome::Error);
    EXPECT_EQ(r.message, "snapshot: " + path + ": File too large");
    EXPECT_FALSE(std::filesystem::exists(path));
}

struct BadStep {
    const char* name;
    const char* step;
    friend std::ostream& operator<<(std::ostream& os, const BadStep& c) { return os << c.name; }
};

class DriveBadStep : public ::testing::TestWithParam<BadStep> {};

TEST_P(DriveBadStep, IsAUsageError) {
    // A running parent rules out the other source of an Error, a session with no program left.
    auto s = start_parent();
    ASSERT_TRUE(s);
    StepResult r = s->run(GetParam().step);
    EXPECT_EQ(r.outcome, Outcome::Error);
    EXPECT_FALSE(r.message.empty());
}

// Each row breaks one rule of the step language: an argument is missing, a name is unknown,
// "0x12345" exceeds 16 bits, "FFF" has three hex digits instead of six. wait takes an expectation,
// so "wait click 1 2", an input, is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Steps, DriveBadStep,
    ::testing::Values(BadStep{"Unknown", "jump 1 2"}, BadStep{"MoveWithoutY", "move 10"},
                      BadStep{"ClickWithBadButton", "click 1 2 thumb"}, BadStep{"TapWithoutY", "tap 1"},
                      BadStep{"TapWithBadButton", "tap 1 2 thumb"}, BadStep{"KeyUnknownName", "key Hyper"},
                      BadStep{"KeyHexTooLong", "key 0x12345"}, BadStep{"PixelNotANumber", "pixel a 1 2"},
                      BadStep{"RgbShortColour", "rgb 1 1 FFF"}, BadStep{"StdoutBadEscape", "stdout \\q"},
                      BadStep{"ExitNotANumber", "exit zero"}, BadStep{"WaitForAnInput", "wait click 1 2"},
                      BadStep{"WaitForNothing", "wait"}),
    zelvane::test::case_name);

} // namespace
} // namespace zelvane::drive
