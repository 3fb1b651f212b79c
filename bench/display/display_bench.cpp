// The window's cost and speed, on an X server of its own (Xvfb, 1600x1200, so the window opens
// at scale 2), each figure beside a reference measured in the same run:
// - start to menu: from starting tutorix to the menu's pixels on the X server, beside a plain
//   Xlib window's first picture (x_reference);
// - window latency: from an X pointer move (XTest) to the pointer drawn anew, read back from the
//   X server, beside x_reference doing the same round trip;
// - input latency: from an X button press to the demonstration's next screen on the X server
//   (through the machine and the program), with the click sound on and without it, beside
//   x_reference repainting itself on a press;
// - the window process's share of a core (every thread, from schedstat) with a still screen, with
//   the pointer moved 60 times a second and while the player plays the animation (14 frames a
//   second), beside a loop that spins;
// - its peak resident memory (VmHWM) and threads, beside `true`'s.
// Prints figures and ratios; judges nothing.
#include <algorithm>
#include <cmath>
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

constexpr int kScreenW = 1600, kScreenH = 1200;
constexpr int kRuns = 10;

struct Place {
    int x = 0, y = 0, w = 0, h = 0;
};

// Rows across the window that the menu's picture fills: seen on the X server, the menu is there.
std::vector<int> probe_rows(const Place& p) {
    std::vector<int> rows;
    for (int i = 1; i <= 12; ++i)
        rows.push_back(p.y + p.h * i / 13);
    return rows;
}

std::vector<std::uint32_t> read_rows(XClient& x, const Place& p, const std::vector<int>& rows) {
    std::vector<std::uint32_t> out;
    for (int row : rows) {
        const auto line = x.read(p.x, row, p.w, 1);
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

bool find(XClient& x, const std::string& title, Place& p, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        if (x.find_window(title, p.x, p.y, p.w, p.h)) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

void wait_gone(XClient& x, const std::string& title) {
    Place p;
    const auto until = Clock::now() + 3s;
    while (Clock::now() < until && x.find_window(title, p.x, p.y, p.w, p.h))
        std::this_thread::sleep_for(5ms);
}

// Milliseconds from spawning `words` until the rows of its window titled `title` read `want`
// (or, with an empty `want`, until they have stayed the same for a second: then `want` is set).
double time_to_picture(XClient& x, const std::string& display, const std::vector<std::string>& words,
                       const std::string& title, std::vector<std::uint32_t>& want, Place& where) {
    const auto t0 = Clock::now();
    const pid_t pid = start_quietly(words, {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"}, kRunDir);
    double ms = -1;
    if (find(x, title, where, 10s)) {
        const auto rows = probe_rows(where);
        if (want.empty()) {
            auto last = read_rows(x, where, rows);
            auto since = Clock::now();
            while (Clock::now() - since < 1s && Clock::now() - t0 < 15s) {
                std::this_thread::sleep_for(20ms);
                auto now = read_rows(x, where, rows);
                if (now != last) last = std::move(now), since = Clock::now();
            }
            want = last;
        }
        while (Clock::now() - t0 < 10s) {
            if (read_rows(x, where, rows) == want) {
                ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                break;
            }
        }
    }
    end_process(pid);
    wait_gone(x, title);
    return ms;
}

double median_start(XClient& x, const std::string& display, const std::vector<std::string>& words,
                    const std::string& title) {
    std::vector<std::uint32_t> want;
    Place where;
    if (time_to_picture(x, display, words, title, want, where) < 0) return -1; // learns the picture
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        const double t = time_to_picture(x, display, words, title, want, where);
        if (t < 0) return -1;
        ms.push_back(t);
    }
    return median(ms);
}

// Milliseconds from an XTest pointer move to the picture changing there, over `samples` moves
// between two places of the window (window coordinates of the picture at scale 2).
double median_input_to_picture(XClient& x, const Place& p, int samples) {
    std::vector<double> ms;
    const int spots[2][2] = {{p.x + 200, p.y + 200}, {p.x + 600, p.y + 300}};
    x.move_pointer(spots[1][0], spots[1][1]);
    std::this_thread::sleep_for(200ms);
    for (int i = 0; i < samples; ++i) {
        const int* to = spots[i % 2];
        const auto before = x.read(to[0], to[1], 24, 24);
        const auto t0 = Clock::now();
        x.move_pointer(to[0], to[1]);
        while (Clock::now() - t0 < 1s && x.read(to[0], to[1], 24, 24) == before) {
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        std::this_thread::sleep_for(30ms);
    }
    return median(ms);
}

// Milliseconds from an XTest button press to the rows across the window changing, over
// `samples` presses; `settle` waits until the next press may come.
template <class Settle> double median_press_to_picture(XClient& x, const Place& p, int samples, Settle settle) {
    std::vector<double> ms;
    const auto rows = probe_rows(p);
    x.move_pointer(p.x + p.w / 4, p.y + p.h / 2);
    for (int i = 0; i < samples && settle(); ++i) {
        const auto before = read_rows(x, p, rows);
        const auto t0 = Clock::now();
        x.button(true);
        while (Clock::now() - t0 < 2s && read_rows(x, p, rows) == before) {
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        x.button(false);
    }
    return median(ms);
}

// The window's share of a core while the X pointer goes round a circle over it 60 times a second.
double share_with_moving_pointer(XClient& x, const Place& p, pid_t window, std::chrono::seconds span) {
    const double before = cpu_seconds(window);
    const auto t0 = Clock::now();
    int step = 0;
    while (Clock::now() - t0 < span) {
        const double a = step++ * 0.1;
        x.move_pointer(p.x + p.w / 2 + static_cast<int>(300 * std::cos(a)),
                       p.y + p.h / 2 + static_cast<int>(300 * std::sin(a)));
        std::this_thread::sleep_until(t0 + step * std::chrono::microseconds(16667));
    }
    return (cpu_seconds(window) - before) / std::chrono::duration<double>(Clock::now() - t0).count();
}

} // namespace

int main() {
    const Xvfb server = quiet_x_server(kScreenW, kScreenH);
    if (server.display().empty()) {
        std::printf("display_bench: no Xvfb, nothing measured\n");
        return 0;
    }
    XClient x(server.display());
    if (!x) return 1;
    const std::string reference = std::string(REFERENCE_WINDOW);

    // start to menu, beside a plain window's first picture
    const double start_quiet = median_start(x, server.display(), {kRunDir + "/tutorix", "-nosound"}, "Zelvane");
    const double start_music = median_start(x, server.display(), {kRunDir + "/tutorix"}, "Zelvane");
    const double start_plain = median_start(x, server.display(), {reference}, "reference");
    std::printf("start to the menu on the X server: %.1f ms without music, %.1f ms with; a plain window: %.1f ms\n",
                start_quiet, start_music, start_plain);

    const double spin = spinning_share();
    double still = 0, moving = 0, playing = 0, latency = 0, latency_plain = 0, press = 0, press_quiet = 0,
           press_plain = 0;
    long window_kb = 0;
    int window_threads = 0;
    {
        WindowedSession session(server.display(), false);
        Place p;
        if (!session || !session.start({"tutorix", "-nosound"}) || !session.settle() || !find(x, "Zelvane", p, 5s)) {
            std::printf("display_bench: the launcher never settled at its menu in the window\n");
            return 1;
        }
        x.move_pointer(p.x + p.w / 2, p.y + p.h / 2);
        session.settle();
        still = share_of_a_core({session.window()}, 10s);
        moving = share_with_moving_pointer(x, p, session.window(), 5s);
        session.settle();
        latency = median_input_to_picture(x, p, 60);
        window_kb = peak_kb(session.window()).value_or(0);
        window_threads = thread_count(session.window());
    }
    {
        WindowedSession session(server.display(), false);
        Place p;
        if (!session || !session.start({"animview"}) || !session.settle() || !find(x, "Zelvane", p, 5s)) {
            std::printf("display_bench: the player never settled in the window\n");
            return 1;
        }
        session.click(335, 165); // 开始播放, with the field's 3d.FLI
        const auto until = Clock::now() + 5s;
        while (session.machine().hardware.video.mode != 0x13 && Clock::now() < until)
            std::this_thread::sleep_for(5ms);
        if (session.machine().hardware.video.mode != 0x13) {
            std::printf("display_bench: the player never started the animation\n");
            return 1;
        }
        std::this_thread::sleep_for(1s);
        playing = share_of_a_core({session.window()}, 5s);
        window_kb = std::max(window_kb, peak_kb(session.window()).value_or(0));
    }
    // the demonstration's screens, one press each: with the click sound the window plays, as a
    // learner hears it, and quiet (-ns), where no sound effect runs between
    auto press_through = [&](bool sound) {
        WindowedSession session(server.display(), sound);
        Place p;
        std::vector<std::string> command{"modtour", "-wmz"};
        if (!sound) command.push_back("-ns");
        if (!session || !session.start(command) || !session.settle() || !find(x, "Zelvane", p, 5s)) return -1.0;
        return median_press_to_picture(x, p, 20, [&] { return session.settle(200ms); });
    };
    press = press_through(true);
    press_quiet = press_through(false);
    if (press < 0 || press_quiet < 0) {
        std::printf("display_bench: the demonstration never settled in the window\n");
        return 1;
    }
    {
        const pid_t plain = start_quietly({reference}, {"DISPLAY=" + server.display()});
        Place p;
        if (find(x, "reference", p, 5s)) {
            std::this_thread::sleep_for(300ms);
            latency_plain = median_input_to_picture(x, p, 60);
            press_plain = median_press_to_picture(x, p, 20, [] {
                std::this_thread::sleep_for(50ms);
                return true;
            });
        }
        end_process(plain);
    }
    const auto sleeping = true_peak_kb();

    std::printf("window CPU, still screen (10 s):               %8.3f%% of a core\n", still * 100);
    std::printf("window CPU, pointer moved 60 times a second:   %8.3f%% of a core\n", moving * 100);
    std::printf("window CPU, animation playing (14 frames/s):   %8.3f%% of a core\n", playing * 100);
    std::printf("a loop that spins:                             %8.1f%% of a core\n", spin * 100);
    std::printf("X pointer move to the pointer drawn anew: %.2f ms; a plain Xlib window: %.2f ms\n", latency,
                latency_plain);
    std::printf("X button press to the next screen: %.2f ms with the click sound, %.2f ms without; a plain Xlib "
                "window repainting: %.2f ms\n",
                press, press_quiet, press_plain);
    std::printf("window peak resident memory %ld kB, %d threads; true: %ld kB\n", window_kb, window_threads,
                sleeping.value_or(0));

    bench_line("start_to_menu_window_quiet", start_quiet, "ms", start_plain, "ms",
               "a plain Xlib window's first picture");
    bench_line("start_to_menu_window_music", start_music, "ms", start_plain, "ms",
               "a plain Xlib window's first picture");
    bench_line("window_latency_pointer", latency, "ms", latency_plain, "ms",
               "a plain Xlib window drawing under the pointer");
    bench_line("input_latency_press_to_next_screen", press, "ms", press_plain, "ms",
               "a plain Xlib window repainting on a press; the click sound on");
    bench_line("input_latency_press_to_next_screen_quiet", press_quiet, "ms", press_plain, "ms",
               "a plain Xlib window repainting on a press; no sound (-ns)");
    bench_line("window_cpu_still", still * 100, "%core", spin * 100, "%core", "a loop that spins");
    bench_line("window_cpu_pointer_60hz", moving * 100, "%core", spin * 100, "%core", "a loop that spins");
    bench_line("window_cpu_animation", playing * 100, "%core", spin * 100, "%core", "a loop that spins");
    bench_line("window_memory", static_cast<double>(window_kb), "kB", static_cast<double>(sleeping.value_or(0)), "kB",
               "peak resident set of true");
    bench_line("window_threads", window_threads, "threads", "at its most, animation playing");
    return 0;
}
