// One runaway session cannot take the room's processors: a server whose launcher spins on four
// threads stops that session's group each time it has used more than its share over a second,
// and lets it go on after.  The share is set at the least the server takes, a twentieth of a core:
// with the server's slack of a twentieth more, the runaway (at the sessions' lower priority) is
// over it however busy the machine is and however few its cores (one is enough).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "page_client.h"
#include "session_limits.h"
#include "web_server.h"
#include "zelvane/test/temp_dir.h"

namespace {

using namespace zelvane::web::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct ProcessState {
    char state = '?';
    double cpu_seconds = 0;
};

// The state letter of /proc/PID/stat ('T' stopped), and the CPU time the process has used.
ProcessState state_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ProcessState s;
    const auto close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size()) s.state = text[close + 2];
    s.cpu_seconds = zelvane::web::process_cpu_seconds(pid);
    return s;
}

TEST(RoomCpu, ASessionOverItsShareIsPausedAndGoesOnAfter) {
    // the server's own copy, beside it a launcher that runs away
    zelvane::test::TempDir programs("room-cpu");
    zelvane::test::place_file(std::string(ZELVANE_RUN_DIR) + "/zelvane-web", programs.path(), "zelvane-web",
                              zelvane::test::Placed::Copied);
    zelvane::test::place_file(RUNAWAY, programs.path(), "tutorix", zelvane::test::Placed::Copied);
    WebServerProcess server((programs.path() / "zelvane-web").string(),
                            {"--sessions", "1", "--cpu-percent", "5", "--data", ZELVANE_RUN_DIR});
    ASSERT_TRUE(server.running()) << server.log();
    PageClient page;
    ASSERT_TRUE(page.open("127.0.0.1", server.port(), {}));
    const auto deadline = Clock::now() + 5s;
    while (server.sessions().empty() && Clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(server.sessions().empty()) << server.log();
    const pid_t launcher = server.sessions()[0].launcher;

    // stopped at least once, and running again with more CPU time after a stop
    bool stopped = false, went_on = false;
    double at_stop = 0;
    const ProcessState first = state_of(launcher);
    const auto start = Clock::now();
    while (!went_on && Clock::now() < start + 10s) {
        const ProcessState now = state_of(launcher);
        if (now.state == 'T' && !stopped) {
            stopped = true;
            at_stop = now.cpu_seconds;
        } else if (stopped && now.state != 'T' && now.cpu_seconds > at_stop) {
            went_on = true;
        }
        std::this_thread::sleep_for(2ms);
    }
    const ProcessState last = state_of(launcher);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("the runaway used %.2f of a core over %.1f s on four threads\n",
                (last.cpu_seconds - first.cpu_seconds) / seconds, seconds);
    EXPECT_TRUE(stopped) << "the runaway was never paused";
    EXPECT_TRUE(went_on) << "the runaway was not let go on after its pause";
    EXPECT_EQ(http_get("127.0.0.1", server.port(), "/healthz").status, 503) << "the server answers meanwhile";
}

} // namespace
