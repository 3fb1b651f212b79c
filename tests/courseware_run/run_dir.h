// What the courseware run's tests share: a run directory of the test's own (the programs linked or copied
// from the build's run directory so that the command interpreter finds them there, the data
// beside them), sessions of the test driver in it, and a look at the session's processes.
#pragma once
#include "zelvane/drive.h"
#include "zelvane/test/processes.h"
#include "zelvane/test/session.h"
#include "zelvane/test/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace courseware_run {

namespace fs = std::filesystem;

// A fresh directory holding everything of the run directory, named after the running test.
fs::path make_run_dir();
// Puts a program built for these tests into dir under another name (a fake lesson).
void install_fake(const fs::path& dir, const std::string& fake, const std::string& as);
void write_file(const fs::path& path, const std::string& bytes);
std::string read_file(const fs::path& path);

inline std::unique_ptr<zelvane::drive::Session> start(const fs::path& dir, const std::vector<std::string>& command) {
    return zelvane::test::start_session(dir, command);
}
inline ::testing::AssertionResult run(zelvane::drive::Session& session, const std::vector<std::string>& steps) {
    return zelvane::test::run_steps(session, steps);
}

// The session's processes and its machine as the shared test support sees them.
using zelvane::test::attach_to_machine_of;
using zelvane::test::children_of;
using zelvane::test::live_processes;
using zelvane::test::processes_in;
using zelvane::test::slot_of;
using zelvane::test::waits_for_input;

int descriptor_count(pid_t pid);

// The inode of the machine's memory as this process maps it at address.
std::string machine_inode(const void* address);
// The processes that map the machine with that inode.
std::vector<pid_t> mapping_processes(const std::string& inode);

// Sets an environment variable for the test's lifetime and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    bool had_ = false;
    std::string old_;
};

// The menu as the launcher draws it: a point inside each of the four buttons.
struct MenuPoint {
    int x, y;
};
constexpr MenuPoint kOpen{320, 175}, kModtour{320, 255}, kHandson{320, 335}, kEnding{320, 415};

} // namespace courseware_run
