// The window's cost: CPU of zelvane-display over a still screen, beside the same window redrawing
// 60 times a second, and the time from a change of video memory to the frame that shows it.
// Runs its own X server (Xvfb).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "graphics.h"
#include "zelvane/machine.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

pid_t spawn(const std::vector<std::string>& words, int stdout_fd = -1) {
    std::vector<char*> argv;
    for (const auto& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdout_fd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdout_fd, 1);
        posix_spawn_file_actions_adddup2(&actions, stdout_fd, 2);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// CPU seconds a process has used so far (user + system).
double cpu_seconds(pid_t pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return 0;
    unsigned long utime = 0, stime = 0;
    std::fscanf(f, "%*d %*s %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
    std::fclose(f);
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double share_of_a_core(pid_t pid, std::chrono::seconds span, const std::function<void()>& during) {
    const double before = cpu_seconds(pid);
    const auto start = Clock::now();
    while (Clock::now() - start < span) during();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return (cpu_seconds(pid) - before) / wall;
}

} // namespace

int main() {
    // An X server of our own.
    int fds[2];
    if (pipe(fds) != 0) return 1;
    const int devnull = open("/dev/null", O_WRONLY);
    const pid_t xvfb = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1200x24",
                              "-nolisten", "tcp"},
                             devnull);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 5000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    if (xvfb < 0 || number.empty()) {
        std::printf("display_bench: no Xvfb, nothing measured\n");
        return 0;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);

    auto machine = zelvane::create_machine({.start_display = false});
    if (!machine) return 1;
    zelvane::use_machine(machine->get());
    zelvane::Machine& m = *machine->get();
    int driver = VGA, mode = VGAHI;
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
    for (int i = 0; i < 16; ++i) {
        setfillstyle(SOLID_FILL, i);
        bar(i * 40, 0, i * 40 + 39, 479);
    }

    const pid_t display = spawn({std::string(ZELVANE_RUN_DIR) + "/zelvane-display", "--fd",
                                 std::to_string(machine->fd()), "--creator", std::to_string(getpid())},
                                devnull);
    while (m.probes.presented_generation.load() != m.hardware.video.generation.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::seconds(1));

    auto rest = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
    const double still = share_of_a_core(display, std::chrono::seconds(10), rest);
    int colour = 0;
    auto redraw_60 = [&] {
        setfillstyle(SOLID_FILL, colour++ & 15);
        bar(300, 200, 340, 240);
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
    };
    const double busy = share_of_a_core(display, std::chrono::seconds(5), redraw_60);

    std::vector<double> latency_ms;
    for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        setfillstyle(SOLID_FILL, i & 15);
        const auto start = Clock::now();
        bar(0, 0, 7, 7);
        const std::uint32_t wanted = m.hardware.video.generation.load();
        while (static_cast<std::int32_t>(m.probes.presented_generation.load() - wanted) < 0 &&
               Clock::now() - start < std::chrono::seconds(1))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        latency_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(latency_ms.begin(), latency_ms.end());

    std::printf("%-44s %8.3f%% of a core\n", "window CPU, still screen (10 s)", still * 100);
    std::printf("%-44s %8.3f%% of a core\n", "window CPU, redrawn 60 times a second (5 s)", busy * 100);
    std::printf("%-44s %8.2f (goal: still at most 0.5%%)\n", "still / redrawing", busy > 0 ? still / busy : 0.0);
    std::printf("%-44s median %.2f ms, 95th %.2f ms, worst %.2f ms\n", "video change to presented frame",
                latency_ms[latency_ms.size() / 2], latency_ms[latency_ms.size() * 95 / 100], latency_ms.back());
    std::printf("BENCH window_still_cpu %.4f %%core %.3f %%core %.4f the window redrawn 60 times a second\n", still * 100,
                busy * 100, busy > 0 ? still / busy : 0.0);
    std::printf("BENCH window_frame_median %.2f ms 16.67 ms %.3f one frame at 60 Hz, not measured\n",
                latency_ms[latency_ms.size() / 2], latency_ms[latency_ms.size() / 2] / 16.67);

    kill(display, SIGTERM);
    waitpid(display, nullptr, 0);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return 0;
}
