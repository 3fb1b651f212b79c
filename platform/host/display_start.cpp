// Switching the monitor on: the program that creates the machine starts the display process
// beside it when there is a screen to show it on, and goes on once the window is open (or says
// why it could not open).  Children attach to the same machine and never start a second display.
#include "machine_shared.h"
#include "process.h"
#include "zelvane/host.h"
#include "zelvane/machine.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <utility>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zelvane {

namespace {

constexpr const char* kDisplayProgram = "zelvane-display";
constexpr auto kAnswerWithin = std::chrono::seconds(10); // to reach the desktop and open the window
constexpr int kCloseWithin = 2000;                       // ms for the window to close when asked

bool variable_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

bool display_named() {
    return variable_set("DISPLAY") || variable_set("WAYLAND_DISPLAY");
}

// Waits for the window's word: "ready", or why it could not open.  Empty when it is ready.
std::string window_answer(int from, pid_t display) {
    std::string answer;
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + kAnswerWithin;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        pollfd p{from, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) == 0)
            return "it did not answer within " + std::to_string(kAnswerWithin.count()) + " s";
        char buffer[256];
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) answer.append(buffer, static_cast<std::size_t>(n));
        if (n <= 0 || answer.find('\n') != std::string::npos) break;
    }
    if (auto nl = answer.find('\n'); nl != std::string::npos) answer.resize(nl);
    if (answer == "ready") return {};
    if (answer.empty()) {
        int status = 0;
        if (waitpid(display, &status, 0) == display && WIFSIGNALED(status))
            return std::string(kDisplayProgram) + " died of signal " + std::to_string(WTERMSIG(status));
        return std::string(kDisplayProgram) + " ended without a word";
    }
    return answer;
}

// At the end of the program that started it, the window goes first: asked to close, waited for
// a moment, so that it neither outlives the program nor is left for init to reap.
void close_own_window() {
    const pid_t window = std::exchange(process().own_window, 0);
    if (window <= 0 || waitpid(window, nullptr, WNOHANG) != 0) return; // gone already, or not ours
    kill(window, SIGTERM);
    const int end = static_cast<int>(syscall(SYS_pidfd_open, window, 0));
    pollfd p{end, POLLIN, 0};
    if (end >= 0 && poll(&p, 1, kCloseWithin) > 0 && waitpid(window, nullptr, WNOHANG) == window) {
        close(end);
        return;
    }
    if (end >= 0) close(end);
    kill(window, SIGKILL);
    waitpid(window, nullptr, 0);
}

// The window program: beside this program first, then along PATH; empty when there is none.
std::string find_display_program() {
    const std::string beside = executable_directory();
    std::string program = host::join(beside, kDisplayProgram);
    if (beside.empty() || !host::is_program_file(program)) program = host::find_on_path(kDisplayProgram).value_or("");
    return program;
}

} // namespace

std::optional<std::string> start_display(Machine& m, int fd) {
    if (std::getenv("ZELVANE_HEADLESS")) return std::nullopt;
    // Without a desktop nobody would see the programs or reach them: they would run unseen.
    if (!display_named())
        return std::string("there is no display to open the window on (DISPLAY is not set); "
                           "set ZELVANE_HEADLESS=1 to run without one");
    std::string program = find_display_program();
    if (program.empty()) return std::nullopt; // no window program installed: the programs run on, unseen
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return std::string("the window could not open: pipe: ") + std::strerror(errno);
    fcntl(ready[1], F_SETFD, 0); // the window's end is inherited; ours stays here
    std::string fd_text = std::to_string(fd);
    std::string creator = std::to_string(getpid());
    std::string ready_text = std::to_string(ready[1]);
    const host::Started started =
        host::spawn(program, {program, "--fd", fd_text, "--creator", creator, "--ready-fd", ready_text});
    const pid_t pid = started.pid;
    close(ready[1]);
    std::string why = !started ? std::string(std::strerror(started.error)) : window_answer(ready[0], pid);
    close(ready[0]);
    if (why.empty()) {
        m.session.display_pid.store(pid);
        process().own_window = pid;
        static bool closes_at_exit = false; // once per process
        if (!closes_at_exit) closes_at_exit = std::atexit(close_own_window) == 0;
        return std::nullopt;
    }
    if (started) {
        kill(pid, SIGKILL); // one that did not answer in time is of no use
        waitpid(pid, nullptr, 0);
    }
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) name = std::getenv("WAYLAND_DISPLAY");
    return std::string("the window could not open on display ") + name + " (" + why +
           "); set ZELVANE_HEADLESS=1 to run without one";
}

} // namespace zelvane
