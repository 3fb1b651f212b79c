// The window closed in the middle of the road: the machine's power goes off and every program
// of the session, however deep in the road, ends (the target is 100 ms); then no process maps the
// machine any more, so its memory is gone with the last descriptor.
#include "run_dir.h"

#include <cstdio>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include "zelvane/test/case_name.h"

namespace {

using namespace courseware_run;
using Clock = std::chrono::steady_clock;

// From the menu into the hands-on lesson, through its captions and its drawing, into the
// player and its playback: each moment goes on from the one before.
const std::vector<std::string> kToHandsOn = {"idle", "click 320 335", "idle", "running handson"};
std::vector<std::string> to_drawing() {
    std::vector<std::string> steps = kToHandsOn;
    for (int n = 0; n < 7; ++n)
        steps.insert(steps.end(), {"click 320 300", "idle"});
    steps.insert(steps.end(), {"move 100 250", "idle", "press", "move 200 350", "idle"}); // the band follows
    return steps;
}
std::vector<std::string> to_player() {
    std::vector<std::string> steps = to_drawing();
    steps.insert(steps.end(),
                 {"release", "idle", "move 200 300", "idle", "press", "move 200 250", "idle", "release", "idle"});
    for (int n = 0; n < 3; ++n)
        steps.insert(steps.end(), {"click 320 300", "idle"});
    steps.push_back("running animview");
    return steps;
}
std::vector<std::string> to_playback() {
    std::vector<std::string> steps = to_player();
    steps.insert(steps.end(), {"click 300 160", "wait mode 13"});
    return steps;
}

struct Moment {
    const char* name;
    std::vector<std::string> steps;
    std::size_t programs; // how many programs of the session run then
};

class PowerOff : public ::testing::TestWithParam<Moment> {};

// How long the programs take to end is a figure, not a pass mark (it is printed; the target is
// 100 ms): the test holds that they all end and leave nothing behind.
TEST_P(PowerOff, EveryProgramEndsAndNothingMapsTheMachine) {
    const fs::path dir = make_run_dir();
    auto session = start(dir, {"tutorix"});
    ASSERT_TRUE(session);
    ASSERT_TRUE(run(*session, GetParam().steps));
    const pid_t group = session->pid();
    const std::vector<pid_t> programs = live_processes(group);
    ASSERT_EQ(programs.size(), GetParam().programs);
    const std::string inode = machine_inode(&session->machine());
    ASSERT_FALSE(inode.empty());

    const auto off = Clock::now();
    zelvane::power_off(session->machine());
    while (!live_processes(group).empty() && Clock::now() - off < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - off);
    EXPECT_TRUE(live_processes(group).empty());
    RecordProperty("ms_to_end", static_cast<int>(took.count()));
    std::printf("power off at %s: every program ended after %lld ms\n", GetParam().name,
                static_cast<long long>(took.count()));
    EXPECT_TRUE(session->exit_status().has_value());

    session.reset();
    EXPECT_TRUE(mapping_processes(inode).empty()) << "the machine is still mapped";
}

INSTANTIATE_TEST_SUITE_P(Run, PowerOff,
                         ::testing::Values(Moment{"AtTheMenu", {"idle"}, 1}, Moment{"InAHandsOnCaption", kToHandsOn, 2},
                                           Moment{"WhileTheBoxIsDragged", to_drawing(), 2},
                                           Moment{"InThePlayersWindow", to_player(), 3},
                                           Moment{"DuringPlayback", to_playback(), 3}),
                         zelvane::test::case_name);

} // namespace
