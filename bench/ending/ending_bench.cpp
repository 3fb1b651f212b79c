// How fast a session ends whole when part of it dies: the launcher (which made the machine) at
// a lesson terminated or killed, the test driver killed under a lesson, the window killed, the
// window's going after its last program, and a program waiting at the machine's lock whose holder
// was killed inside it.  Each figure is the median of a few runs from the fault to the moment no
// process of the session runs any more, printed beside the power switch (the window closed)
// measured the same way in the same run.  Prints figures; judges nothing.
#include "zelvane/input.h"
#include "zelvane/machine.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRuns = 5;
const std::string kRunDir = ZELVANE_RUN_DIR;

template <class Condition> bool eventually(Condition condition, std::chrono::milliseconds limit = 15s) {
    for (const auto until = Clock::now() + limit; Clock::now() < until; std::this_thread::sleep_for(1ms))
        if (condition()) return true;
    return condition();
}

struct Stat {
    pid_t pid = 0, ppid = 0, group = 0;
    char state = '?';
    std::string name;
};

std::vector<Stat> processes() {
    std::vector<Stat> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string text;
        std::getline(in, text);
        const auto open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        Stat s;
        s.pid = std::stoi(pid);
        s.name = text.substr(open + 1, close - open - 1);
        std::sscanf(text.c_str() + close + 1, " %c %d %d", &s.state, &s.ppid, &s.group);
        out.push_back(s);
    }
    return out;
}

bool group_runs(pid_t group) {
    for (const Stat& s : processes())
        if (s.group == group && s.state != 'Z' && s.state != 'X') return true;
    return false;
}

pid_t child_named(pid_t parent, const std::string& name) {
    for (const Stat& s : processes())
        if (s.ppid == parent && s.name == name && s.state != 'Z') return s.pid;
    return -1;
}

// A program started as from a shell: in the run directory, a process group of its own, output
// thrown away, no machine in its environment.
pid_t spawn(const std::vector<std::string>& words, const std::vector<std::string>& extra_env = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, zelvane::kMachineFdVariable, std::strlen(zelvane::kMachineFdVariable)) != 0)
            env.emplace_back(*e);
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> envp, argv;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = words;
    for (std::string& w : args)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, kRunDir.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args.front().c_str(), &actions, &attr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return pid;
}

// The machine another process made, mapped here through its descriptor in /proc.
std::optional<zelvane::MachineMapping> machine_of(pid_t pid) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code link_ec;
        if (fs::read_symlink(fd.path(), link_ec).string().find("/memfd:zelvane-machine") != 0) continue;
        const int own = open(fd.path().c_str(), O_RDWR | O_CLOEXEC);
        if (own < 0) continue;
        auto mapping = zelvane::attach_machine(own);
        close(own);
        if (mapping) return mapping;
    }
    return std::nullopt;
}

bool waits(zelvane::Machine& m, const char* name) {
    for (const auto& slot : m.session.programs)
        if (slot.pid.load() != 0 && std::strcmp(slot.name, name) == 0)
            return slot.state.load() == zelvane::ProgramState::WaitingInput;
    return false;
}

pid_t pid_of(zelvane::Machine& m, const char* name) {
    for (const auto& slot : m.session.programs)
        if (slot.pid.load() != 0 && std::strcmp(slot.name, name) == 0) return slot.pid.load();
    return -1;
}

bool click(zelvane::Machine& m, int x, int y) {
    zelvane::move_pointer(m, x, y);
    for (bool down : {true, false}) {
        if (down)
            zelvane::press_mouse_button(m, zelvane::MouseButton::Left);
        else
            zelvane::release_mouse_button(m, zelvane::MouseButton::Left);
        const std::uint32_t seq = m.session.input_seq.load();
        if (!eventually([&] { return static_cast<std::int32_t>(m.session.mouse_seen.load() - seq) >= 0; }))
            return false;
    }
    return true;
}

// A session at the exercise's first caption, its creator the launcher (pid = its group).
struct Lesson {
    pid_t launcher = -1;
    std::optional<zelvane::MachineMapping> machine;
};

std::optional<Lesson> launch_lesson(const std::vector<std::string>& env) {
    Lesson lesson;
    lesson.launcher = spawn({kRunDir + "/tutorix"}, env);
    if (lesson.launcher < 0) return std::nullopt;
    if (!eventually([&] { return (lesson.machine = machine_of(lesson.launcher)).has_value(); })) {
        kill(-lesson.launcher, SIGKILL);
        waitpid(lesson.launcher, nullptr, 0);
        return std::nullopt;
    }
    zelvane::Machine& m = *lesson.machine->get();
    if (!eventually([&] { return waits(m, "tutorix"); }) || !click(m, 320, 335) ||
        !eventually([&] { return waits(m, "handson"); })) {
        kill(-lesson.launcher, SIGKILL);
        waitpid(lesson.launcher, nullptr, 0);
        return std::nullopt;
    }
    return lesson;
}

// Milliseconds from the fault until no process of the group runs; the group is reaped after.
double until_gone(pid_t group, const std::function<void()>& fault) {
    const auto t0 = Clock::now();
    fault();
    eventually([&] { return !group_runs(group); }, 20s);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    while (waitpid(-group, nullptr, WNOHANG) > 0) {
    }
    return ms;
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median over kRuns of the fault done to a fresh lesson; negative when no lesson started.
double lesson_fault(const std::vector<std::string>& env, const std::function<void(Lesson&)>& fault) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        auto lesson = launch_lesson(env);
        if (!lesson) return -1;
        times.push_back(until_gone(lesson->launcher, [&] { fault(*lesson); }));
        lesson->machine.reset();
    }
    return median(times);
}

// zelvane-drive under the exercise, killed: its program leads a group of its own.
double drive_killed() {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const pid_t drive =
            spawn({kRunDir + "/zelvane-drive", "--timeout", "60000", "-e", "idle", "-e", "click 320 335", "-e", "idle",
                   "-e", "running handson", "-e", "sleep 60000", "--", "./tutorix"});
        std::optional<zelvane::MachineMapping> machine;
        if (drive < 0 || !eventually([&] { return (machine = machine_of(drive)).has_value(); })) return -1;
        zelvane::Machine& m = *machine->get();
        if (!eventually([&] { return waits(m, "handson"); })) {
            kill(drive, SIGKILL);
            return -1;
        }
        const pid_t group = pid_of(m, "tutorix");
        times.push_back(until_gone(group, [&] {
            kill(drive, SIGKILL);
            waitpid(drive, nullptr, 0);
        }));
    }
    return median(times);
}

// A program waits at the lock that a killed process held: the time until it has it.
double lock_recovered() {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        auto mapping = zelvane::create_machine({.time_scale = 0, .start_display = false});
        if (!mapping) return -1;
        zelvane::Machine& m = *mapping->get();
        int inside[2];
        if (pipe(inside) != 0) return -1;
        std::fflush(nullptr);
        const pid_t holder = fork();
        if (holder == 0) {
            zelvane::MachineLock lock(m);
            (void)!write(inside[1], "i", 1);
            for (;;)
                pause();
        }
        char c = 0;
        (void)!read(inside[0], &c, 1);
        const pid_t waiter = fork();
        if (waiter == 0) _exit(zelvane::push_key(m, 0x1C0D) ? 0 : 1);
        std::this_thread::sleep_for(20ms); // the waiter is asleep at the lock now
        const auto t0 = Clock::now();
        kill(holder, SIGKILL);
        waitpid(waiter, nullptr, 0);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        waitpid(holder, nullptr, 0);
        close(inside[0]);
        close(inside[1]);
    }
    return median(times);
}

std::optional<std::string> start_x(pid_t& xvfb) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    const int quiet = open("/dev/null", O_WRONLY);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, quiet, STDERR_FILENO);
    const std::string fd = std::to_string(fds[1]);
    std::vector<std::string> words{"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&xvfb, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) xvfb = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(quiet);
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (xvfb > 0 && poll(&p, 1, 5000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) return std::nullopt;
    return ":" + number;
}

// Esc at the menu: the time until the launcher and, with a window, its window are both gone.
double esc_at_menu(const std::vector<std::string>& env, bool with_window) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const pid_t launcher = spawn({kRunDir + "/tutorix", "-nosound"}, env);
        std::optional<zelvane::MachineMapping> machine;
        if (launcher < 0 || !eventually([&] { return (machine = machine_of(launcher)).has_value(); })) return -1;
        zelvane::Machine& m = *machine->get();
        const pid_t window = with_window ? child_named(launcher, "zelvane-display") : 0;
        if (window < 0 || !eventually([&] { return waits(m, "tutorix"); })) {
            kill(-launcher, SIGKILL);
            waitpid(launcher, nullptr, 0);
            return -1;
        }
        times.push_back(until_gone(launcher, [&] { zelvane::push_key(m, 0x011B); }));
        waitpid(launcher, nullptr, 0);
    }
    return median(times);
}

void print(const char* name, double ms, double reference, const char* what) {
    if (ms < 0) {
        std::printf("%s: not measured (the session did not start)\n", name);
        return;
    }
    std::printf("BENCH %s %.1f ms %.1f ms %.3f %s\n", name, ms, reference, reference > 0 ? ms / reference : 0.0, what);
}

} // namespace

int main() {
    prctl(PR_SET_CHILD_SUBREAPER, 1); // orphans of a session whose maker died come here and are reaped
    const std::vector<std::string> headless{"ZELVANE_HEADLESS=1"};
    const double off = lesson_fault(headless, [](Lesson& l) { zelvane::power_off(*l.machine->get()); });
    const double term = lesson_fault(headless, [](Lesson& l) { kill(l.launcher, SIGTERM); });
    const double killed = lesson_fault(headless, [](Lesson& l) { kill(l.launcher, SIGKILL); });
    const double drive = drive_killed();
    const double lock = lock_recovered();
    const double esc_headless = esc_at_menu(headless, false);

    pid_t xvfb = -1;
    double window_killed = -1, window_after = -1;
    if (const auto display = start_x(xvfb)) {
        unsetenv("ZELVANE_HEADLESS"); // any value of it keeps the window away
        const std::vector<std::string> env{"DISPLAY=" + *display};
        window_killed = lesson_fault(env, [](Lesson& l) {
            const pid_t window = child_named(l.launcher, "zelvane-display");
            if (window > 0) kill(window, SIGKILL);
        });
        window_after = esc_at_menu(env, true);
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    } else {
        std::printf("ending_bench: no Xvfb, the window's figures are not measured\n");
    }

    std::printf("from the fault to the last program of the session gone (median of %d runs):\n", kRuns);
    std::printf("  power off at a lesson (as the window closed): %.1f ms\n", off);
    std::printf("  launcher terminated at a lesson:              %.1f ms\n", term);
    std::printf("  launcher killed at a lesson:                  %.1f ms\n", killed);
    std::printf("  zelvane-drive killed under a lesson:          %.1f ms\n", drive);
    std::printf("  window killed at a lesson:                    %.1f ms\n", window_killed);
    std::printf("Esc at the menu, launcher and window gone:      %.1f ms\n", window_after);
    std::printf("Esc at the menu, the launcher alone, headless:  %.1f ms\n", esc_headless);
    std::printf("a lock waiter going on after its holder died:   %.1f ms\n", lock);
    const char* beside_off = "power off at a lesson, as when the window closes";
    print("end_power_off", off, 100, "the goal of 100 ms, not measured");
    print("end_launcher_terminated", term, off, beside_off);
    print("end_launcher_killed", killed, off, beside_off);
    print("end_drive_killed", drive, off, beside_off);
    if (window_killed >= 0) print("end_window_killed", window_killed, off, beside_off);
    if (window_after >= 0)
        print("esc_with_window_gone", window_after, esc_headless, "Esc at the menu without a window, headless");
    print("lock_after_holder_killed", lock, off, beside_off);
    return 0;
}
