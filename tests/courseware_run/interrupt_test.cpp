// Ctrl+C in the terminal that started the launcher: the terminal sends SIGINT to the whole
// foreground group, whatever the session is doing.  The launcher ends with 128 + SIGINT in every
// phase, as a shell expects of an interrupted program, and the session ends whole.
#include "run_dir.h"
#include "zelvane/test/case_name.h"
#include "zelvane/test/processes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <sys/wait.h>

namespace {

using namespace courseware_run;
using namespace std::chrono_literals;

struct Phase {
    const char* name;
    const char* running; // the program of the session that runs when the key is pressed
    bool into_lesson;    // the learner clicks the exercise at the menu first
    friend std::ostream& operator<<(std::ostream& os, const Phase& p) { return os << p.name; }
};

class Interrupted : public ::testing::TestWithParam<Phase> {};

TEST_P(Interrupted, LauncherEndsWith130) {
    const fs::path dir = make_run_dir();
    const pid_t launcher =
        zelvane::test::start_as_from_shell({"tutorix"}, {.dir = dir, .keep_errors = true, .on_path = false});
    ASSERT_GT(launcher, 0);
    std::optional<zelvane::MachineMapping> machine;
    ASSERT_TRUE(zelvane::test::wait_until([&] { return (machine = attach_to_machine_of(launcher)).has_value(); }, 10s));
    zelvane::Machine& m = *machine->get();
    if (GetParam().into_lesson) {
        ASSERT_TRUE(zelvane::test::wait_until([&] { return waits_for_input(m, "tutorix"); }, 20s)) << "no menu";
        ASSERT_TRUE(zelvane::test::click_read(m, kHandson.x, kHandson.y, 10s));
    }
    ASSERT_TRUE(zelvane::test::wait_until(
        [&] {
            const zelvane::ProgramSlot* slot = slot_of(m, GetParam().running);
            return slot && (std::string(GetParam().running) == "play" || waits_for_input(m, GetParam().running));
        },
        20s))
        << GetParam().running << " never ran";
    machine.reset();

    kill(-launcher, SIGINT); // the whole group, as the terminal sends it
    int status = 0;
    ASSERT_EQ(waitpid(launcher, &status, 0), launcher);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) << "status " << status;
    EXPECT_TRUE(zelvane::test::wait_until([&] { return live_processes(launcher).empty(); }, 10s))
        << "programs of the session still run";
}

INSTANTIATE_TEST_SUITE_P(Phases, Interrupted,
                         ::testing::Values(Phase{"Opening", "play", false}, Phase{"Menu", "tutorix", false},
                                           Phase{"Lesson", "handson", true}),
                         zelvane::test::case_name);

} // namespace
