// What ends a session, whatever of it dies: the launcher that made the machine terminated or
// killed in the middle of a lesson, the test driver killed under a program, a process killed
// inside the machine's lock.  Every program of the session ends, nothing maps the machine any
// more and no zombie is left.  How long that takes is a benchmark's figure; the only time here is
// a generous guard against a hang.
#include "run_dir.h"
#include "zelvane/input.h"
#include "zelvane/test/processes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace courseware_run;
using namespace std::chrono_literals;

constexpr auto kHangGuard = 10s;

bool eventually(const std::function<bool()>& condition) {
    return zelvane::test::wait_until(condition, kHangGuard);
}

// A program started as a user starts it from a shell: in the run directory (a name without a slash
// is a program there), in a process group of its own, without a machine in its environment, so
// that it makes the machine itself; its errors are shown with the test's.
pid_t spawn_in(const fs::path& dir, const std::vector<std::string>& words) {
    return zelvane::test::start_as_from_shell(words, {.dir = dir, .keep_errors = true, .on_path = false});
}

// A left click that a program of the session has read, press and release each.
bool click(zelvane::Machine& m, MenuPoint at) {
    return zelvane::test::click_read(m, at.x, at.y, kHangGuard);
}

class SessionEnd : public ::testing::Test {
  protected:
    // Orphans of a session whose parent died come to us, so that a zombie among them can be seen
    // and every one of them is reaped.
    static void SetUpTestSuite() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

    // Every process of the group ends (the hang guard aside), none is left a zombie once this
    // process reaped what came to it, and no process maps the machine of that inode any more.
    static void expect_ends_whole(pid_t group, const std::string& inode) {
        EXPECT_TRUE(eventually([&] { return live_processes(group).empty(); }))
            << live_processes(group).size() << " processes of the session still run";
        while (waitpid(-group, nullptr, WNOHANG) > 0) {
        }
        EXPECT_TRUE(processes_in(group).empty()) << "a zombie is left";
        EXPECT_TRUE(eventually([&] { return mapping_processes(inode).empty(); })) << "the machine is still mapped";
    }
};

struct Ending {
    const char* name;
    int signal;
    bool cleanly; // the launcher ends through its own exit, with status 128 + the signal, not killed by it
    friend std::ostream& operator<<(std::ostream& os, const Ending& e) { return os << e.name; }
};

class LauncherEnds : public SessionEnd, public ::testing::WithParamInterface<Ending> {};

// The launcher made the machine; a lesson runs.  Terminated, it ends the session cleanly and says
// so in its status; killed, it cannot, and the lesson notices that the machine's maker is gone.
TEST_P(LauncherEnds, InTheMiddleOfALessonAndTheLessonEndsWithIt) {
    const fs::path dir = make_run_dir();
    const pid_t launcher = spawn_in(dir, {"tutorix"});
    ASSERT_GT(launcher, 0);
    std::optional<zelvane::MachineMapping> machine;
    ASSERT_TRUE(eventually([&] { return (machine = attach_to_machine_of(launcher)).has_value(); }));
    zelvane::Machine& m = *machine->get();
    ASSERT_TRUE(eventually([&] { return waits_for_input(m, "tutorix"); })) << "no menu";
    ASSERT_TRUE(click(m, kHandson));
    ASSERT_TRUE(eventually([&] { return waits_for_input(m, "handson"); })) << "no lesson";
    const zelvane::ProgramSlot* lesson = slot_of(m, "handson");
    ASSERT_NE(lesson, nullptr);
    const pid_t lesson_pid = lesson->pid.load();
    const std::string inode = machine_inode(machine->get());
    machine.reset();

    kill(launcher, GetParam().signal);
    int status = 0;
    ASSERT_EQ(waitpid(launcher, &status, 0), launcher);
    if (GetParam().cleanly)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + GetParam().signal) << "status " << status;
    else
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal) << "status " << status;
    expect_ends_whole(launcher, inode);
    EXPECT_NE(kill(lesson_pid, 0), 0) << "the lesson is still there";
}

INSTANTIATE_TEST_SUITE_P(Signals, LauncherEnds,
                         ::testing::Values(Ending{"Terminated", SIGTERM, true}, Ending{"HungUp", SIGHUP, true},
                                           Ending{"Killed", SIGKILL, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The test driver made the machine and drives a lesson; killed, it leaves the programs under it
// without their maker, and they end.
TEST_F(SessionEnd, DriverKilledUnderALessonEndsItsPrograms) {
    const fs::path dir = make_run_dir();
    const pid_t drive = spawn_in(dir, {DRIVE_TOOL, "--timeout", "60000", "-e", "idle", "-e", "click 320 335", "-e",
                                       "idle", "-e", "running handson", "-e", "sleep 60000", "--", "./tutorix"});
    ASSERT_GT(drive, 0);
    std::optional<zelvane::MachineMapping> machine;
    ASSERT_TRUE(eventually([&] { return (machine = attach_to_machine_of(drive)).has_value(); }));
    zelvane::Machine& m = *machine->get();
    ASSERT_TRUE(eventually([&] { return waits_for_input(m, "handson"); })) << "no lesson";
    const pid_t group = slot_of(m, "tutorix")->pid.load(); // the driver's program leads a group of its own
    const std::string inode = machine_inode(machine->get());
    machine.reset();

    kill(drive, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(drive, &status, 0), drive);
    EXPECT_TRUE(WIFSIGNALED(status));
    expect_ends_whole(group, inode);
}

// A process that dies inside the machine's lock takes nothing with it: the session's input goes
// on (a click starts a lesson), and switching the power off still ends every program.
TEST_F(SessionEnd, HolderOfTheLockKilledInsideItFreezesNothing) {
    const fs::path dir = make_run_dir();
    auto session = start(dir, {"tutorix"});
    ASSERT_TRUE(session);
    ASSERT_TRUE(run(*session, {"idle"}));
    int inside[2];
    ASSERT_EQ(pipe(inside), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        zelvane::MachineLock lock(session->machine());
        (void)!write(inside[1], "i", 1);
        for (;;)
            pause();
    }
    char c = 0;
    ASSERT_EQ(read(inside[0], &c, 1), 1);
    close(inside[0]);
    close(inside[1]);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);

    ASSERT_TRUE(run(*session, {"click 320 335", "idle", "running handson"}));
    const pid_t group = session->pid();
    const std::string inode = machine_inode(&session->machine());
    zelvane::power_off(session->machine());
    EXPECT_TRUE(eventually([&] { return session->exit_status().has_value(); }));
    session.reset();
    expect_ends_whole(group, inode);
}

} // namespace
