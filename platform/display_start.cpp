// Switching the monitor on: the program that creates the machine starts the display process
// beside it when there is a screen to show it on.  Children attach to the same machine and
// never start a second display.
#include "zelvane/machine.h"
#include "session.h"

#include <cstdlib>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zelvane {

namespace {

constexpr const char* kDisplayProgram = "zelvane-display";

bool is_executable(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string find_display_program() {
    std::string beside = executable_directory();
    if (!beside.empty() && is_executable(beside + "/" + kDisplayProgram)) return beside + "/" + kDisplayProgram;
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        auto colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (dir.empty()) continue;
        if (is_executable(dir + "/" + kDisplayProgram)) return dir + "/" + kDisplayProgram;
    }
    return {};
}

bool display_available() {
    if (std::getenv("ZELVANE_HEADLESS")) return false;
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

} // namespace

void start_display(Machine& m, int fd) {
    if (!display_available()) return;
    std::string program = find_display_program();
    if (program.empty()) return; // no window yet: the programs run on, unseen
    std::string fd_text = std::to_string(fd);
    std::string creator = std::to_string(getpid());
    std::vector<std::string> words{program, "--fd", fd_text, "--creator", creator};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0)
        m.session.display_pid.store(pid);
}

} // namespace zelvane
