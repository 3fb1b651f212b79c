// The courseware as a learner meets it, in its window on an X server of our own: the launcher's
// menu, the demonstration's first wait, the exercise's first wait (each reached from the menu),
// and the player at its window.  At each wait: the peak resident set (VmHWM, from /proc) of
// every process of the session, the window included, beside that of a minimal C++ program (and
// `true`'s, the least any process takes); and the share of a
// core the waiting program and the window take, with the music playing and without, beside a
// loop that spins.  Prints figures and ratios; judges nothing.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "zelvane/test/bench_line.h"
#include "zelvane/test/desktop.h"
#include "zelvane/test/procfs.h"
#include "zelvane/test/windowed_session.h"

namespace {

using namespace zelvane::test;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kRunDir = ZELVANE_RUN_DIR;

constexpr auto kMeasured = 4000ms;

struct Wait {
    const char* name;   // the figure's name
    const char* waiter; // the program that waits there
};

void report(WindowedSession& session, const Wait& wait, bool music, long reference_kb, double spin) {
    zelvane::Machine& m = session.machine();
    pid_t waiter = -1;
    for (pid_t pid : session.processes())
        if (WindowedSession::name_of(m, pid) == wait.waiter) waiter = pid;
    if (waiter < 0) {
        std::printf("%s: %s is not running\n", wait.name, wait.waiter);
        return;
    }
    // the program and the window over the same span: with music the window renders it
    const double program_before = cpu_seconds(waiter), window_before = cpu_seconds(session.window());
    const auto started = Clock::now();
    std::this_thread::sleep_for(kMeasured);
    const double span = std::chrono::duration<double>(Clock::now() - started).count();
    const double program = (cpu_seconds(waiter) - program_before) / span;
    const double window = (cpu_seconds(session.window()) - window_before) / span;
    const char* sound = music ? "music" : "quiet";
    std::printf("%-22s %-6s %-16s %7.3f%% of a core; the window %7.3f%%\n", wait.name, sound, wait.waiter,
                program * 100, window * 100);
    bench_line(std::string("idle_cpu_") + wait.name + "_" + sound, program * 100, "%core", spin * 100, "%core",
               "a loop that spins; the waiting program alone");
    bench_line(std::string("idle_cpu_") + wait.name + "_" + sound + "_with_window", (program + window) * 100, "%core",
               spin * 100, "%core",
               "a loop that spins; the waiting program and the window, which plays the sound card");
    for (pid_t pid : session.processes()) {
        const auto kb = peak_kb(pid);
        if (!kb) continue;
        const std::string name = WindowedSession::name_of(m, pid);
        std::printf("%-22s %-6s %-16s %8ld kB peak resident, %d threads\n", wait.name, sound, name.c_str(), *kb,
                    thread_count(pid));
        bench_line(std::string("memory_") + wait.name + "_" + sound + "_" + name, static_cast<double>(*kb), "kB",
                   static_cast<double>(reference_kb), "kB", "peak resident set of a minimal C++ program");
    }
}

// The launcher's menu, then each lesson's first wait reached from it, left with Esc.
bool walk_lessons(const std::string& display, bool music, long reference_kb, double spin) {
    WindowedSession session(display, music);
    std::vector<std::string> command{"tutorix"};
    if (!music) command.push_back("-nosound");
    if (!session || !session.start(command) || !session.settle()) return false;
    report(session, {"menu", "tutorix"}, music, reference_kb, spin);
    struct Lesson {
        Wait wait;
        int x, y; // its button on the menu
    };
    for (const Lesson& lesson :
         {Lesson{{"demonstration", "modtour"}, 325, 255}, Lesson{{"exercise", "handson"}, 325, 335}}) {
        session.click(lesson.x, lesson.y);
        if (!session.settle()) return false;
        report(session, lesson.wait, music, reference_kb, spin);
        session.key(0x011B); // Esc: back to the menu
        if (!session.settle()) return false;
    }
    return true;
}

bool player(const std::string& display, long reference_kb, double spin) {
    WindowedSession session(display, false);
    if (!session || !session.start({"animview"}) || !session.settle()) return false;
    report(session, {"player", "animview"}, false, reference_kb, spin);
    return true;
}

} // namespace

int main() {
    const Xvfb server = quiet_x_server(1600, 1200);
    if (server.display().empty()) {
        std::printf("session_bench: no Xvfb, nothing measured\n");
        return 0;
    }
    const auto true_kb = true_peak_kb();
    const auto minimal_kb = exit_peak_kb(MINIMAL_PROGRAM);
    const double spin = spinning_share();
    if (!true_kb || !minimal_kb || *minimal_kb <= 0 || spin <= 0) {
        std::printf("session_bench: the references could not be measured\n");
        return 1;
    }
    std::printf("true: %ld kB peak resident; a minimal C++ program: %ld kB; a loop that spins: %.1f%% of a core\n",
                *true_kb, *minimal_kb, spin * 100);
    bool ok = walk_lessons(server.display(), false, *minimal_kb, spin);
    ok = walk_lessons(server.display(), true, *minimal_kb, spin) && ok;
    ok = player(server.display(), *minimal_kb, spin) && ok;
    if (!ok) std::printf("session_bench: a session never settled at one of its waits\n");
    return ok ? 0 : 1;
}
