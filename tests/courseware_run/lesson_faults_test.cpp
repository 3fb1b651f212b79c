// A lesson that is missing, one that dies of a signal and one that hangs until it is killed:
// each time the launcher gets its menu back, built from scratch, and after a hundred rounds it
// holds no more descriptors than it did at the first menu and has no child left, dead or alive.
#include "run_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include "zelvane/test/case_name.h"

namespace {

using namespace courseware_run;
using Clock = std::chrono::steady_clock;

enum class Fault { Missing, Crashes, Hangs };

struct Case {
    const char* name;
    Fault fault;
};

class LessonFault : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        dir = make_run_dir();
        switch (GetParam().fault) {
        case Fault::Missing:
            fs::remove(dir / "modtour");
            break;
        case Fault::Crashes:
            install_fake(dir, "crash_lesson", "modtour");
            break;
        case Fault::Hangs:
            install_fake(dir, "hang_lesson", "modtour");
            break;
        }
        session = start(dir, {"tutorix"});
    }

    std::uint8_t& pixel(int x, int y) const {
        return session->machine().hardware.video.memory[static_cast<std::size_t>(y) * zelvane::kScreenWidth + x];
    }

    // Waits until the hanging lesson has painted the screen, then kills it.
    ::testing::AssertionResult kill_hanging_lesson() {
        const zelvane::ProgramSlot* launcher = slot_of(session->machine(), "tutorix");
        if (!launcher) return ::testing::AssertionFailure() << "the launcher has no slot";
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            const pid_t child = launcher->child_pid.load();
            if (launcher->state.load() == zelvane::ProgramState::WaitingChild && child > 0 && pixel(0, 0) == 3) {
                ::kill(child, SIGKILL);
                return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return ::testing::AssertionFailure() << "the lesson never took the screen";
    }

    fs::path dir;
    std::unique_ptr<zelvane::drive::Session> session;
};

TEST_P(LessonFault, MenuIsRebuiltEveryRoundWithoutLeakingProcessesOrDescriptors) {
    ASSERT_TRUE(session);
    ASSERT_TRUE(run(*session, {"idle", "mode 12"}));
    const pid_t launcher = session->pid();
    const int descriptors = descriptor_count(launcher);
    const std::string kBadCommand = "Bad command or file name\n";

    for (int round = 1; round <= 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Marks where the menu draws, so that only a rebuilt screen shows the menu again.
        pixel(0, 0) = 14;
        pixel(210, 175) = 14;
        // A lesson that hangs never reads the button's release: the rebuilt menu does.
        ASSERT_TRUE(run(*session, {"move 320 255", "press"}));
        if (GetParam().fault == Fault::Hangs) {
            ASSERT_TRUE(kill_hanging_lesson());
        }
        ASSERT_TRUE(run(*session, {"release"}));
        ASSERT_TRUE(run(*session, {"idle", "mode 12", "running tutorix", "pixel 0 0 9", "pixel 210 175 7"}));

        EXPECT_EQ(live_processes(launcher), std::vector<pid_t>{launcher});
        EXPECT_TRUE(children_of(launcher).empty()) << "a lesson was never waited for";
        EXPECT_EQ(descriptor_count(launcher), descriptors);
        std::size_t told = 0;
        for (std::size_t at = session->output().find(kBadCommand); at != std::string::npos;
             at = session->output().find(kBadCommand, at + 1))
            ++told;
        EXPECT_EQ(told, GetParam().fault == Fault::Missing ? static_cast<std::size_t>(round) : 0u);
        if (::testing::Test::HasFailure()) break;
    }
    ASSERT_TRUE(run(*session, {"key Esc", "exit 0"}));
}

INSTANTIATE_TEST_SUITE_P(Lessons, LessonFault,
                         ::testing::Values(Case{"Missing", Fault::Missing}, Case{"Crashes", Fault::Crashes},
                                           Case{"HangsUntilKilled", Fault::Hangs}),
                         zelvane::test::case_name);

} // namespace
