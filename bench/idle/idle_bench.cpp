// What waiting costs on the machine: the processor share of a program polling at a menu beside
// that of a loop that spins, how soon a waiting program sees injected input, and the pace of a
// text cursor that blinks every 32 passes of a five-object event loop.  Prints figures and
// ratios; judges nothing.
#include "zelvane/test/bench_line.h"
#include "bios.h"
#include "dos.h"
#include "zelvane/input.h"
#include "zelvane/machine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace zelvane;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kIdleRun = std::chrono::seconds(5);
constexpr auto kSpinRun = std::chrono::seconds(2);
constexpr auto kBlinkRun = std::chrono::seconds(4);
constexpr int kLatencySamples = 300;

void query_mouse() {
    REGS r{};
    r.x.ax = 3;
    int86(0x33, &r, &r);
}

// A program of the session, forked and attached through the environment as a child of the
// command interpreter would be.
template <class Body> pid_t start_program(int fd, Body body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        setenv(kMachineFdVariable, std::to_string(fd).c_str(), 1);
        machine();
        body();
        std::exit(0);
    }
    return pid;
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
}

// Processor seconds the program used until it ended.
double cpu_of(pid_t pid) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

MachineMapping new_machine() {
    MachineOptions options;
    options.start_display = false;
    options.time_scale = 1;
    std::string error;
    auto m = create_machine(options, &error);
    if (!m) {
        std::fprintf(stderr, "idle_bench: %s\n", error.c_str());
        std::exit(1);
    }
    return std::move(*m);
}

// The menu's wait: peek at the keyboard and read the mouse, again and again.
void menu_wait() {
    for (;;) {
        if (bioskey(1) == 0x011B) return;
        query_mouse();
    }
}

double processor_share(void (*body)(), std::chrono::seconds run, bool spin) {
    MachineMapping m = new_machine();
    const auto start = Clock::now();
    pid_t pid = start_program(m.fd(), [&] {
        if (!spin) return body();
        // the same loop without the machine's waits: what polling would cost on a bare loop
        volatile unsigned sink = 0;
        while (Clock::now() - start < run)
            sink = sink + m->session.input_seq.load();
    });
    std::this_thread::sleep_for(run);
    power_off(*m.get());
    const double cpu = cpu_of(pid);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return cpu / wall;
}

void latency() {
    MachineMapping m = new_machine();
    pid_t pid = start_program(m.fd(), [] { menu_wait(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // let it settle into its sleeps
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> gap_us(2000, 12000);
    std::vector<double> ms;
    for (int i = 0; i < kLatencySamples; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(gap_us(rng)));
        const auto t0 = Clock::now();
        if (i % 2)
            move_pointer(*m.get(), i % 640, i % 480);
        else
            press_mouse_button(*m.get(), MouseButton::Right), release_mouse_button(*m.get(), MouseButton::Right);
        const std::uint32_t seq = m->session.input_seq.load();
        while (static_cast<std::int32_t>(m->session.input_seen.load() - seq) < 0) {
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    power_off(*m.get());
    cpu_of(pid);
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[static_cast<std::size_t>(q * (ms.size() - 1))]; };
    const auto within = std::count_if(ms.begin(), ms.end(), [](double v) { return v <= 5.0; });
    std::printf("input seen after injection (%d samples, ms): min %.3f  median %.3f  p90 %.3f  p99 %.3f  max %.3f\n",
                kLatencySamples, ms.front(), at(0.5), at(0.9), at(0.99), ms.back());
    std::printf("  seen within 5 ms: %.1f%%   median / 5 ms target: %.3f\n", 100.0 * within / ms.size(), at(0.5) / 5.0);
    // a goal is no reference: the figure stands bare (display_bench measures input end to end
    // beside a plain window)
    zelvane::test::bench_line("input_seen_after_injection", at(0.5), "ms",
                              "median, a waiting program's poll seeing an injected input");
}

void blink_pace() {
    MachineMapping m = new_machine();
    // five objects, each reading the mouse in its step; the active field also peeks at the
    // keyboard and toggles its cursor every 32 of its steps
    pid_t pid = start_program(m.fd(), [] {
        unsigned steps = 0;
        for (;;) {
            for (int object = 0; object < 5; ++object)
                query_mouse();
            if (bioskey(1) == 0 && ++steps % 32 == 0) machine().hardware.mouse.mickeys_x++; // a toggle, counted
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int before = m->hardware.mouse.mickeys_x;
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(kBlinkRun);
    const int toggles = m->hardware.mouse.mickeys_x - before;
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    power_off(*m.get());
    cpu_of(pid);
    std::printf("text cursor in a five-object loop: %.2f toggles a second (%.0f loop passes a second)\n",
                toggles / elapsed, toggles * 32 / elapsed);
}

} // namespace

int main() {
    const double waiting = processor_share(menu_wait, kIdleRun, false);
    const double spinning = processor_share(nullptr, kSpinRun, true);
    std::printf("processor share over %llds at a menu: %.3f%% of a core; a spinning loop: %.1f%%; ratio %.5f\n",
                static_cast<long long>(kIdleRun.count()), waiting * 100, spinning * 100, waiting / spinning);
    zelvane::test::bench_line("menu_wait_cpu", waiting * 100, "%core", spinning * 100, "%core",
                              "a loop spinning on the machine");
    latency();
    blink_pace();
}
