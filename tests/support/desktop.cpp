// Xvfb, the environment a window opens in and X tools run on the display.
#include "zelvane/test/desktop.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelvane::test {

std::vector<std::string> window_environment(const std::string& display, const std::string& path_front,
                                            const std::vector<std::string>& also_dropped) {
    std::vector<std::string> dropped{"ZELVANE_", "DISPLAY=", "PATH="};
    dropped.insert(dropped.end(), also_dropped.begin(), also_dropped.end());
    std::vector<std::string> env = environment_without(dropped);
    const char* path = std::getenv("PATH");
    env.push_back("PATH=" + path_front + ":" + (path ? path : "/usr/bin:/bin"));
    env.push_back("DISPLAY=" + display);
    return env;
}

std::string x_tool_output(const std::string& display, const std::string& command, int limit_seconds) {
    const std::string limit = limit_seconds > 0 ? "timeout " + std::to_string(limit_seconds) + " " : "";
    const std::string line = "DISPLAY=" + display + " " + limit + command + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(line.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

Xvfb::Xvfb(const std::string& size, const std::vector<std::string>& env, const Spawning& how,
           std::chrono::milliseconds wait) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size, "-nolisten", "tcp"}, env, how);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, static_cast<int>(wait.count())) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
}

Xvfb::~Xvfb() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

Xvfb quiet_x_server(int width, int height) {
    return Xvfb(std::to_string(width) + "x" + std::to_string(height) + "x24", environment_without({}),
                {.in = kDevNull, .out = kDevNull, .err = kDevNull, .own_group = false});
}

} // namespace zelvane::test
