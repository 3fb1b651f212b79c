// The player at rest: animview runs in the run directory on a machine of its own in real time
// with its text field active, and this reports the share of a core it takes while nobody
// touches it and how fast its cursor blinks.  The reference, measured in the same run
// on a machine of its own, is the least a polling program can take: one that only peeks at
// the keyboard.  It prints figures and asserts nothing.
#include "zelvane/test/bench_line.h"
#include <bios.h>
#include <zelvane/input.h>
#include <zelvane/machine.h>
#include <zelvane/test/processes.h>
#include <zelvane/test/procfs.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr double kSeconds = 6.0;
// The player's field spans (270, 200)-(440, 221); with "3d.FLI" its cursor stands at
// x = 321, and row 214 lies below the text.
constexpr int kCursorX = 321, kCursorY = 214;
constexpr int kFieldX = 300, kFieldY = 210;

int pixel(const zelvane::Machine& m, int x, int y) {
    return m.hardware.video.memory[y * zelvane::kScreenWidth + x];
}

using zelvane::test::cpu_seconds;
using zelvane::test::wait_until;

std::optional<zelvane::MachineMapping> real_time_machine() {
    std::string error;
    auto mapping =
        zelvane::create_machine({.mouse = true, .vga = true, .time_scale = 1, .start_display = false}, &error);
    if (!mapping) std::fprintf(stderr, "framework_bench: %s\n", error.c_str());
    return mapping;
}

void stop(zelvane::Machine& m, pid_t pid) {
    zelvane::power_off(m);
    int status = 0;
    waitpid(pid, &status, 0);
}

// A program that does nothing but peek at the keyboard until the power goes off.
double reference_share() {
    auto mapping = real_time_machine();
    if (!mapping) return 0;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        zelvane::use_machine(mapping->get());
        for (;;)
            bioskey(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double cpu0 = cpu_seconds(pid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
    const double share = (cpu_seconds(pid) - cpu0) / std::chrono::duration<double>(Clock::now() - t0).count();
    stop(*mapping->get(), pid);
    return share;
}

pid_t start_window(const zelvane::MachineMapping& mapping, const fs::path& dir) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind(zelvane::kMachineFdVariable, 0) != 0) env_text.emplace_back(*e);
    env_text.push_back(std::string(zelvane::kMachineFdVariable) + "=" + std::to_string(mapping.fd()));
    std::vector<char*> env;
    for (std::string& e : env_text)
        env.push_back(e.data());
    env.push_back(nullptr);
    std::string program = PLAYER;
    char* argv[] = {program.data(), nullptr};
    const fs::path back = fs::current_path();
    fs::current_path(dir);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, env.data());
    fs::current_path(back);
    if (spawned != 0) std::fprintf(stderr, "framework_bench: cannot start %s\n", program.c_str());
    return spawned == 0 ? pid : 0;
}

} // namespace

int main() {
    const fs::path dir(ZELVANE_RUN_DIR); // the player with its font, as the exercise starts it

    auto mapping = real_time_machine();
    if (!mapping) return 1;
    zelvane::Machine& m = *mapping->get();
    const pid_t pid = start_window(*mapping, dir);
    bool ok = pid > 0 && wait_until([&] { return pixel(m, 271, 201) == 15; }, std::chrono::seconds(10));
    if (ok) {
        zelvane::move_pointer(m, kFieldX, kFieldY);
        zelvane::press_mouse_button(m, zelvane::MouseButton::Left);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        zelvane::release_mouse_button(m, zelvane::MouseButton::Left);
        zelvane::move_pointer(m, 100, 100); // away from the field, so the cursor never hides it
        ok = wait_until([&] { return pixel(m, kCursorX, kCursorY) == 0; }, std::chrono::seconds(5));
        if (!ok) std::fprintf(stderr, "framework_bench: the player's field never showed its cursor\n");
    }
    double window = 0;
    double changes_per_second = 0;
    if (ok) {
        const double cpu0 = cpu_seconds(pid);
        const auto t0 = Clock::now();
        int changes = 0;
        int last = pixel(m, kCursorX, kCursorY);
        while (Clock::now() - t0 < std::chrono::duration<double>(kSeconds)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const int now = pixel(m, kCursorX, kCursorY);
            changes += now != last;
            last = now;
        }
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        window = (cpu_seconds(pid) - cpu0) / wall;
        changes_per_second = changes / wall;
    }
    if (pid > 0) stop(m, pid);
    if (!ok) return 1;

    const double floor = reference_share();
    std::printf("the player at rest with an active field: %.2f%% of a core (target: at most 1%%)\n", 100 * window);
    std::printf("a program that only peeks at the keyboard: %.2f%% of a core; the window takes %.2f times that\n",
                100 * floor, floor > 0 ? window / floor : 0.0);
    zelvane::test::bench_line("player_window_idle_cpu", 100 * window, "%core", 100 * floor, "%core",
                              "a program that only peeks at the keyboard");
    std::printf("cursor: %.2f changes a second, so it shows and hides %.2f times a second\n", changes_per_second,
                changes_per_second / 2);
    return 0;
}
