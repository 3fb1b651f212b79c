// How fast a session ends whole when part of it dies: the launcher (which made the machine) at
// a lesson terminated or killed, the test driver killed under a lesson, the window killed, the
// window's going after its last program, and a program waiting at the machine's lock whose holder
// was killed inside it.  Each figure is the median of a few runs from the fault to the moment no
// process of the session runs any more, printed beside the power switch (the window closed)
// measured the same way in the same run, and the power switch beside a sleeping process's group
// terminated.  Prints figures; judges nothing.
#include "zelvane/test/bench_line.h"
#include "zelvane/input.h"
#include "zelvane/machine.h"
#include "zelvane/test/desktop.h"
#include "zelvane/test/processes.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRuns = 5;
const std::string kRunDir = ZELVANE_RUN_DIR;

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 15s) {
    return zelvane::test::wait_until(condition, limit, 1ms);
}

bool group_runs(pid_t group) {
    return !zelvane::test::live_processes(group).empty();
}

pid_t child_named(pid_t parent, const std::string& name) {
    for (const zelvane::test::ProcessInfo& p : zelvane::test::all_processes())
        if (p.ppid == parent && p.name == name && p.state != 'Z') return p.pid;
    return -1;
}

// A program started as from a shell: in the run directory, a process group of its own, output
// thrown away, no machine in its environment.
pid_t spawn(const std::vector<std::string>& words, const std::vector<std::string>& extra_env = {}) {
    return zelvane::test::start_as_from_shell(words, {.dir = kRunDir, .env = extra_env});
}

using zelvane::test::attach_to_machine_of;
using zelvane::test::waits_for_input;

bool click(zelvane::Machine& m, int x, int y) {
    return zelvane::test::click_read(m, x, y, 15s);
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
    if (!eventually([&] { return (lesson.machine = attach_to_machine_of(lesson.launcher)).has_value(); })) {
        kill(-lesson.launcher, SIGKILL);
        waitpid(lesson.launcher, nullptr, 0);
        return std::nullopt;
    }
    zelvane::Machine& m = *lesson.machine->get();
    if (!eventually([&] { return waits_for_input(m, "tutorix"); }) || !click(m, 320, 335) ||
        !eventually([&] { return waits_for_input(m, "handson"); })) {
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

// The least an ending takes, watched the same way: a sleeping process in a group of its own,
// terminated.
double plain_group_terminated() {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const pid_t group = zelvane::test::start_as_from_shell({"/bin/sleep", "60"}, {.dir = kRunDir});
        if (group < 0 || !eventually([&] { return group_runs(group); })) return -1;
        times.push_back(until_gone(group, [&] { kill(-group, SIGTERM); }));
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
        if (drive < 0 || !eventually([&] { return (machine = attach_to_machine_of(drive)).has_value(); })) return -1;
        zelvane::Machine& m = *machine->get();
        if (!eventually([&] { return waits_for_input(m, "handson"); })) {
            kill(drive, SIGKILL);
            return -1;
        }
        const zelvane::ProgramSlot* program = zelvane::test::slot_of(m, "tutorix"); // leads a group of its own
        const pid_t group = program ? program->pid.load() : -1;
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

// Esc at the menu: the time until the launcher and, with a window, its window are both gone.
double esc_at_menu(const std::vector<std::string>& env, bool with_window) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const pid_t launcher = spawn({kRunDir + "/tutorix", "-nosound"}, env);
        std::optional<zelvane::MachineMapping> machine;
        if (launcher < 0 || !eventually([&] { return (machine = attach_to_machine_of(launcher)).has_value(); }))
            return -1;
        zelvane::Machine& m = *machine->get();
        // the launcher starts its window once it has made the machine: wait for both
        const bool window = !with_window || eventually([&] { return child_named(launcher, "zelvane-display") > 0; });
        if (!window || !eventually([&] { return waits_for_input(m, "tutorix"); })) {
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
    zelvane::test::bench_line(name, ms, "ms", reference, "ms", what);
}

} // namespace

int main() {
    prctl(PR_SET_CHILD_SUBREAPER, 1); // orphans of a session whose maker died come here and are reaped
    const std::vector<std::string> headless{"ZELVANE_HEADLESS=1"};
    const double plain = plain_group_terminated();
    const double off = lesson_fault(headless, [](Lesson& l) { zelvane::power_off(*l.machine->get()); });
    const double term = lesson_fault(headless, [](Lesson& l) { kill(l.launcher, SIGTERM); });
    const double killed = lesson_fault(headless, [](Lesson& l) { kill(l.launcher, SIGKILL); });
    const double drive = drive_killed();
    const double lock = lock_recovered();
    const double esc_headless = esc_at_menu(headless, false);

    double window_killed = -1, window_after = -1;
    {
        const zelvane::test::Xvfb x("1280x1024x24", zelvane::test::environment_without({}),
                                    {.err = zelvane::test::kDevNull, .own_group = false});
        if (!x.display().empty()) {
            unsetenv("ZELVANE_HEADLESS"); // any value of it keeps the window away
            const std::vector<std::string> env{"DISPLAY=" + x.display()};
            window_killed = lesson_fault(env, [](Lesson& l) {
                const pid_t window = child_named(l.launcher, "zelvane-display");
                if (window > 0) kill(window, SIGKILL);
            });
            window_after = esc_at_menu(env, true);
        } else {
            std::printf("ending_bench: no Xvfb, the window's figures are not measured\n");
        }
    } // the X server ends here

    std::printf("from the fault to the last program of the session gone (median of %d runs):\n", kRuns);
    std::printf("  power off at a lesson (as the window closed): %.1f ms\n", off);
    std::printf("  launcher terminated at a lesson:              %.1f ms\n", term);
    std::printf("  launcher killed at a lesson:                  %.1f ms\n", killed);
    std::printf("  zelvane-drive killed under a lesson:          %.1f ms\n", drive);
    std::printf("  window killed at a lesson:                    %.1f ms\n", window_killed);
    std::printf("Esc at the menu, launcher and window gone:      %.1f ms\n", window_after);
    std::printf("Esc at the menu, the launcher alone, headless:  %.1f ms\n", esc_headless);
    std::printf("a lock waiter going on after its holder died:   %.1f ms\n", lock);
    std::printf("a sleeping process's group terminated:         %.1f ms\n", plain);
    const char* beside_off = "power off at a lesson, as when the window closes";
    print("end_power_off", off, plain, "a sleeping process's group terminated, watched the same way");
    print("end_launcher_terminated", term, off, beside_off);
    print("end_launcher_killed", killed, off, beside_off);
    print("end_drive_killed", drive, off, beside_off);
    if (window_killed >= 0) print("end_window_killed", window_killed, off, beside_off);
    if (window_after >= 0)
        print("esc_with_window_gone", window_after, esc_headless, "Esc at the menu without a window, headless");
    print("lock_after_holder_killed", lock, off, beside_off);
    return 0;
}
