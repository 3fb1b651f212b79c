// The framework's window at rest: a window of every control runs on a machine of its own in
// real time with its text field active, and this reports the share of a core it takes while
// nobody touches it and how fast its cursor blinks.  It prints figures and asserts nothing.
#include <zelvane/input.h>
#include <zelvane/machine.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The field of the window spans (270, 200)-(440, 221); with "3d.FLI" its cursor stands at
// x = 321, and row 214 lies below the text.
constexpr int kCursorX = 321, kCursorY = 214;
constexpr int kFieldX = 300, kFieldY = 210;

int pixel(const zelvane::Machine& m, int x, int y) { return m.video.memory[y * zelvane::kScreenWidth + x]; }

// The CPU time the process has used, from the scheduler's own count in nanoseconds.
double cpu_seconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
    unsigned long long ns = 0;
    stat >> ns;
    return static_cast<double>(ns) / 1e9;
}

bool wait_until(auto condition, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace

int main() {
    // a font of blank glyphs is all the window needs to start
    std::string pattern = (fs::temp_directory_path() / "framework-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const fs::path dir(pattern);
    std::vector<char> blank(94 * 94 * 32, 0);
    std::ofstream(dir / "hzk16", std::ios::binary).write(blank.data(), static_cast<std::streamsize>(blank.size()));

    std::string error;
    auto mapping = zelvane::create_machine({.mouse = true, .vga = true, .time_scale = 1, .start_display = false},
                                           &error);
    if (!mapping) {
        std::fprintf(stderr, "framework_bench: %s\n", error.c_str());
        return 1;
    }
    zelvane::Machine& m = *mapping->get();

    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind(zelvane::kMachineFdVariable, 0) != 0) env_text.emplace_back(*e);
    env_text.push_back(std::string(zelvane::kMachineFdVariable) + "=" + std::to_string(mapping->fd()));
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    std::string program = FRAMEWORK_WINDOW;
    char* argv[] = {program.data(), nullptr};

    const fs::path back = fs::current_path();
    fs::current_path(dir);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, env.data());
    fs::current_path(back);
    if (spawned != 0) {
        std::fprintf(stderr, "framework_bench: cannot start %s\n", program.c_str());
        return 1;
    }

    bool ok = wait_until([&] { return pixel(m, 271, 201) == 15; }, std::chrono::seconds(10));
    if (ok) {
        zelvane::move_pointer(m, kFieldX, kFieldY);
        zelvane::press_mouse_button(m, zelvane::MouseButton::Left);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        zelvane::release_mouse_button(m, zelvane::MouseButton::Left);
        zelvane::move_pointer(m, 100, 100); // away from the field, so the cursor never hides it
        ok = wait_until([&] { return pixel(m, kCursorX, kCursorY) == 0; }, std::chrono::seconds(5));
    }
    if (!ok) {
        std::fprintf(stderr, "framework_bench: the window's field never showed its cursor\n");
    } else {
        const double seconds = 6.0;
        const double cpu0 = cpu_seconds(pid);
        const auto t0 = Clock::now();
        int toggles = 0;
        int last = pixel(m, kCursorX, kCursorY);
        while (Clock::now() - t0 < std::chrono::duration<double>(seconds)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const int now = pixel(m, kCursorX, kCursorY);
            toggles += now != last;
            last = now;
        }
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = cpu_seconds(pid) - cpu0;
        std::printf("idle window with an active field: %.2f%% of a core (%.3f s CPU in %.2f s; target at most 1%%)\n",
                    100.0 * cpu / wall, cpu, wall);
        std::printf("cursor: %d changes in %.2f s = %.2f per second, shown and hidden again %.2f times a second\n",
                    toggles, wall, toggles / wall, toggles / wall / 2);
    }

    zelvane::power_off(m);
    int status = 0;
    waitpid(pid, &status, 0);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return ok ? 0 : 1;
}
