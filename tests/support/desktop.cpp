// Xvfb, programs started for it, its environment and X tools run on it.
#include "zelvane/test/desktop.h"

#include "zelvane/host.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zelvane::test {

pid_t spawn(const std::vector<std::string>& words, const std::vector<std::string>& env, const Spawning& how) {
    if (words.empty()) return -1;
    std::optional<std::string> path = words.front();
    if (path->find('/') == std::string::npos) path = host::find_on_path(*path);
    if (!path) return -1;
    std::vector<char*> envp;
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int streams[3] = {how.in, how.out, how.err};
    for (int fd = 0; fd < 3; ++fd) {
        if (streams[fd] == kDevNull)
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
        else if (streams[fd] >= 0)
            posix_spawn_file_actions_adddup2(&actions, streams[fd], fd);
    }
    if (!how.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, how.dir.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (how.own_group) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    const host::Started started = host::spawn(*path, words, envp.data(), &actions, &attributes);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return started ? started.pid : -1;
}

std::vector<std::string> environment_without(const std::vector<std::string>& prefixes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool dropped = false;
        for (const std::string& prefix : prefixes)
            dropped = dropped || entry.rfind(prefix, 0) == 0;
        if (!dropped) env.push_back(entry);
    }
    return env;
}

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

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit, std::chrono::milliseconds step) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

bool running(pid_t pid) {
    if (pid <= 0) return false;
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return false;
    char state = 'Z';
    if (std::fscanf(f, "%*d %*s %c", &state) != 1) state = 'Z';
    std::fclose(f);
    return state != 'Z' && state != 'X';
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

} // namespace zelvane::test
