// The sessions' folders a killed server leaves: the next server removes the folder of every server
// that no longer runs, told by the lock a live server holds on a file in its folder and never by
// the pid in the folder's name (a killed server not yet reaped keeps its pid, and a pid is given
// to another process once it is free), and it keeps the folder of every server that runs.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "web_server.h"
#include "zelvane/test/case_name.h"
#include "zelvane/test/processes.h"
#include "zelvane/test/temp_dir.h"

namespace {

using namespace zelvane::web::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kServer = std::string(ZELVANE_RUN_DIR) + "/zelvane-web";

// The servers of a test keep their folders in a temporary folder of its own.
class SessionRoots : public ::testing::Test {
  protected:
    void SetUp() override { setenv("TMPDIR", tmp.path().c_str(), 1); }
    void TearDown() override { unsetenv("TMPDIR"); }

    std::vector<fs::path> roots() const {
        std::vector<fs::path> found;
        for (const fs::directory_entry& e : fs::directory_iterator(tmp.path()))
            if (e.path().filename().string().rfind("zelvane-web-", 0) == 0) found.push_back(e.path());
        return found;
    }

    // A server started and stopped: its sweep of the folders has run.
    void a_server_comes_and_goes() {
        WebServerProcess server(kServer, {});
        ASSERT_TRUE(server.running()) << server.log();
    }

    zelvane::test::TempDir tmp{"session-roots"};
};

char state_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

TEST_F(SessionRoots, AKilledServerNotYetReapedLeavesNothingForTheNext) {
    WebServerProcess killed(kServer, {});
    ASSERT_TRUE(killed.running()) << killed.log();
    ASSERT_EQ(roots().size(), 1u);
    const fs::path left = roots().front();
    kill(killed.pid(), SIGKILL);
    ASSERT_TRUE(zelvane::test::wait_until([&] { return state_of(killed.pid()) == 'Z'; }, 10s))
        << "the killed server never became a zombie";
    ASSERT_EQ(kill(killed.pid(), 0), 0) << "a zombie still answers to its pid";
    a_server_comes_and_goes();
    EXPECT_FALSE(fs::exists(left)) << left << " is left";
    EXPECT_TRUE(roots().empty());
}

TEST_F(SessionRoots, ARunningServersFolderIsKept) {
    WebServerProcess running(kServer, {});
    ASSERT_TRUE(running.running()) << running.log();
    const fs::path its = roots().front();
    a_server_comes_and_goes();
    EXPECT_TRUE(fs::exists(its));
    EXPECT_TRUE(fs::exists(its / "alive"));
}

// Folders made here as a server would leave them: named for a pid, with or without the lock file,
// the lock held by a live process or by none, made now or long ago.
struct LeftFolder {
    const char* name;
    bool pid_alive;     // the pid in its name is of a process that runs (this test's own)
    bool lock_file;     // it holds the lock file
    bool lock_held;     // a process holds the lock (this test)
    bool made_long_ago; // else just now, as by a server starting this instant
    bool kept;
    friend std::ostream& operator<<(std::ostream& os, const LeftFolder& f) { return os << f.name; }
};

class LeftFolders : public SessionRoots, public ::testing::WithParamInterface<LeftFolder> {};

TEST_P(LeftFolders, AreKeptOnlyWhileTheirServerRuns) {
    const LeftFolder& f = GetParam();
    pid_t pid = getpid();
    if (!f.pid_alive) {
        pid = fork(); // a pid that was a process's and is free now
        if (pid == 0) _exit(0);
        waitpid(pid, nullptr, 0);
    }
    const fs::path folder = tmp.path() / ("zelvane-web-" + std::to_string(pid) + "-AbCdEf");
    fs::create_directories(folder / "session-1");
    int lock = -1;
    if (f.lock_file) {
        lock = open((folder / "alive").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(lock, 0);
        if (f.lock_held) {
            ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
        }
    }
    if (f.made_long_ago) fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
    a_server_comes_and_goes();
    EXPECT_EQ(fs::exists(folder), f.kept);
    if (lock >= 0) close(lock);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LeftFolders,
                         ::testing::Values(LeftFolder{"LockHeldPidGone", false, true, true, true, true},
                                           LeftFolder{"LockFreePidOfAnotherProcess", true, true, false, true, false},
                                           LeftFolder{"LockFreePidGone", false, true, false, true, false},
                                           LeftFolder{"NoLockFileJustMade", false, false, false, false, true},
                                           LeftFolder{"NoLockFileOldPidGone", false, false, false, true, false},
                                           LeftFolder{"NoLockFileOldPidRunning", true, false, false, true, true}),
                         zelvane::test::case_name);

} // namespace
