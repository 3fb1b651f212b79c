// A web session's processes and folder: the program runs in the session's own folder and
// process group, holds its own machine and no other session's, and nothing of it is left after.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "session.h"
#include "zelvane/test/processes.h"

namespace zelvane::web {
namespace {

namespace fs = std::filesystem;

class WebSession : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "web-session-test-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        root = pattern;
        data = root / "data";
        fs::create_directory(data);
        std::ofstream(data / "cover.dat") << "picture";
        place.programs_dir = "/bin";
        place.data_dir = data;
        place.temp_root = root;
        place.launcher = "sleep";
    }
    void TearDown() override { fs::remove_all(root); }

    static std::vector<std::string> descriptors(pid_t pid) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
            std::error_code ec;
            found.push_back(entry.path().filename().string() + " " + fs::read_symlink(entry.path(), ec).string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }
    // up to 10 s: on a loaded machine a program's start-up (the loader, its locale) takes a while
    static bool wait_for(const std::function<bool()>& test) {
        return zelvane::test::wait_until(test, std::chrono::seconds(10), std::chrono::milliseconds(5));
    }

    fs::path root, data;
    SessionPlace place;
};

TEST_F(WebSession, RunsInItsOwnFolderAndGroupWithOnlyItsOwnMachine) {
    std::string error;
    auto first = Session::start(place, {"30"}, &error);
    ASSERT_TRUE(first) << error;
    auto second = Session::start(place, {"30"}, &error);
    ASSERT_TRUE(second) << error;
    ASSERT_TRUE(wait_for([&] {
        std::error_code ec;
        return fs::read_symlink("/proc/" + std::to_string(second->leader()) + "/exe", ec).filename() == "sleep";
    }));
    EXPECT_EQ(getpgid(second->leader()), second->leader());
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(second->leader()) + "/cwd"), second->dir());
    EXPECT_NE(first->dir(), second->dir());
    EXPECT_EQ(fs::read_symlink(second->dir() / "cover.dat"), data / "cover.dat");
    // sleep opens its locale's files for a moment as it starts: what stays open is what counts
    wait_for([&] { return descriptors(second->leader()).size() == 4u; });
    const auto fds = descriptors(second->leader());
    ASSERT_EQ(fds.size(), 4u) << testing::PrintToString(fds);
    EXPECT_EQ(fds[3].rfind("3 /memfd:zelvane-machine", 0), 0u) << fds[3];
}

TEST_F(WebSession, EndingLeavesNoProcessAndNoFolder) {
    std::string error;
    auto session = Session::start(place, {"30"}, &error);
    ASSERT_TRUE(session) << error;
    const pid_t leader = session->leader();
    const fs::path dir = session->dir();
    EXPECT_FALSE(session->processes_gone());
    session->power_off();
    session->kill_processes();
    int status = 0;
    ASSERT_EQ(waitpid(leader, &status, 0), leader);
    EXPECT_TRUE(session->processes_gone());
    EXPECT_TRUE(session->remove_dir());
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_TRUE(fs::exists(data / "cover.dat")); // what the links pointed to stays
}

TEST_F(WebSession, AMissingDataFolderIsAnErrorAndLeavesNothing) {
    place.data_dir = root / "nowhere";
    std::string error;
    EXPECT_FALSE(Session::start(place, {}, &error));
    EXPECT_NE(error.find("nowhere"), std::string::npos) << error;
    std::size_t left = 0;
    for (const auto& entry : fs::directory_iterator(root))
        left += entry.path().filename() != "data";
    EXPECT_EQ(left, 0u);
}

} // namespace
} // namespace zelvane::web
