// Learners on one server, each a small WebSocket client (no browser).
//
// Without --learners, the scale curve: 10, 50, 100, 150 and 200 learners with sound on (room_curve),
// each figure beside the same figure of one learner alone measured first in this run, and the
// server's busiest thread beside a spinning loop's share measured here too.
//
// With --learners N (the load test, ctest web_room_load): N learners open a session, wait for
// its menu, click into a lesson, leave it with Esc and wait for the menu again; then the room
// rests and is measured, and one more learner is refused with the full page.  Twice: without
// music (every session with -nosound), and with it and the page's sound on (the sessions only
// opened: with music the menu keeps moving, so the walk through a lesson is the first run's).
// The menu the sessions must come to is a session alone's, taken once its launcher waits for input:
// a loaded machine pauses mid-drawing, and a picture that only stands still is not the menu.
// The exit status says whether every session drew its menu and the next learner was refused.
#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "zelvane/test/bench_line.h"
#include "zelvane/test/processes.h"
#include "zelvane/test/procfs.h"
#include "page_client.h"
#include "room_curve.h"
#include "room_usage.h"
#include "session_limits.h"
#include "web_server.h"

namespace {

using namespace zelvane::web::test;
using zelvane::test::bench_line;
using zelvane::web::bench::room_usage;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kHost = "127.0.0.1";
constexpr int kLessonX = 325, kLessonY = 255; // the menu's first lesson button
constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kSpace = 0x3920;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// One learner's way: its menu, a lesson, the menu again.  The figures it saw.
struct Walk {
    bool menu = false, lesson = false, back = false;
    double first_picture_ms = 0;
    std::uint64_t menu_hash = 0;
    std::string why;
};

// The menu as a session alone draws it: its picture once the launcher waits for a choice and no
// frame follows.  Every session of the quiet room must come to the same picture.
std::optional<std::uint64_t> menu_alone(const WebServerProcess& solo) {
    PageClient client;
    if (!client.open(kHost, solo.port(), {}) || !client.wait_frame(10s)) return {};
    client.key(kSpace);
    if (!solo.wait_log("session 1 started", 10s)) return {};
    const auto sessions = solo.sessions();
    auto machine = zelvane::test::attach_to_machine_of(sessions.back().launcher);
    if (!machine) return {};
    if (!client.run_until([&] { return zelvane::test::waits_for_input(*machine->get(), "tutorix"); }, 30s)) return {};
    if (!client.settle(400ms, 10s)) return {};
    const std::uint64_t menu = client.picture_hash();
    client.close();
    return menu;
}

// Without a menu to come to (the room with music, whose menu moves), the menu is what the
// picture settles on.
Walk walk(PageClient& client, unsigned short port, const std::string& target,
          std::optional<std::uint64_t> menu_to_come) {
    const bool through_lesson = menu_to_come.has_value();
    Walk w;
    PageClient::Options options;
    options.target = target;
    const auto started = Clock::now();
    if (!client.open(kHost, port, options)) {
        w.why = "not admitted";
        return w;
    }
    if (!client.wait_frame(10s)) {
        w.why = "no first picture";
        return w;
    }
    w.first_picture_ms = ms(Clock::now() - started);
    if (!through_lesson) client.send_raw({'S', 1}); // the page's sound on, as its first click turns it on
    client.key(kSpace); // skips the opening; the menu drops it as a stray key if the opening is over
    if (menu_to_come) {
        // a picture that only stands still is not the menu: a loaded machine pauses mid-drawing
        w.menu = client.run_until([&] { return client.picture_hash() == *menu_to_come; }, 30s);
        w.menu_hash = client.picture_hash();
        if (!w.menu) {
            w.why = "it never drew the menu a session alone draws";
            return w;
        }
    } else {
        // with music the menu moves with it: there it is enough that the menu has come
        if (!client.settle(400ms, 15s) && client.frames() == 0) {
            w.why = "the menu never settled";
            return w;
        }
        w.menu = client.width() > 0;
        w.menu_hash = client.picture_hash();
    }
    if (!through_lesson) {
        w.lesson = w.back = true;
        return w;
    }
    const std::uint64_t menu = w.menu_hash;
    // as a hand does: the pointer comes to the button, then presses it
    for (int attempt = 0; attempt < 3 && !w.lesson; ++attempt) {
        client.send_raw({'M', kLessonX & 0xFF, kLessonX >> 8, kLessonY & 0xFF, kLessonY >> 8});
        client.settle(150ms, 2s);
        client.click(kLessonX, kLessonY);
        w.lesson = client.run_until([&] { return client.picture_hash() != menu; }, 5s);
    }
    if (!w.lesson) {
        w.why = "the lesson did not draw (socket " + std::to_string(client.close_code()) + ")";
        return w;
    }
    client.settle(300ms, 5s);
    client.key(kEsc);
    w.back = client.run_until([&] { return client.picture_hash() == menu; }, 20s);
    if (!w.back) w.why = "not back at the menu";
    client.settle(400ms, 10s);
    return w;
}

bool run_room(const std::string& server_program, int learners, double rest_seconds, std::optional<std::uint64_t> menu,
              double alone_ms) {
    const bool music = !menu;
    const char* label = music ? "music" : "nosound";
    const std::string target = music ? "/ws" : "/ws?nosound";
    WebServerProcess server(server_program, {"--sessions", std::to_string(learners)});
    if (!server.running()) {
        std::fprintf(stderr, "room_bench: the server did not start\n");
        return false;
    }
    const std::uint64_t idle_memory = zelvane::web::process_memory(server.pid());

    std::vector<std::unique_ptr<PageClient>> clients;
    for (int i = 0; i < learners; ++i)
        clients.push_back(std::make_unique<PageClient>());
    std::vector<Walk> walks(learners);
    std::barrier start(learners);
    std::vector<std::thread> threads;
    for (int i = 0; i < learners; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            walks[i] = walk(*clients[i], server.port(), target, menu);
        });
    for (auto& t : threads)
        t.join();

    bool ok = true;
    int menus = 0;
    std::vector<double> firsts;
    for (int i = 0; i < learners; ++i) {
        const Walk& w = walks[i];
        if (w.menu) ++menus;
        if (!(w.menu && w.lesson && w.back)) {
            std::fprintf(stderr, "room_bench: learner %d: %s\n", i + 1, w.why.c_str());
            ok = false;
        }
        firsts.push_back(w.first_picture_ms);
    }
    std::sort(firsts.begin(), firsts.end());
    std::printf("room_bench (%s): %d of %d sessions drew their menu%s\n", label, menus, learners,
                music ? "" : ", went into a lesson and back");

    // one more learner: the full page, status 503, and the upgrade refused too
    const HttpAnswer full = http_get(kHost, server.port(), "/");
    PageClient extra;
    int refused = 0;
    const bool admitted = extra.open(kHost, server.port(), {}, &refused);
    const bool turned_away =
        full.status == 503 && full.body.find("教室已满") != std::string::npos && !admitted && refused == 503;
    std::printf("room_bench (%s): learner %d: page status %d, upgrade %s (%d)\n", label, learners + 1, full.status,
                admitted ? "ADMITTED" : "refused", refused);
    ok = ok && turned_away;

    // the room at rest: every client keeps reading (and answering pings), nobody moves
    const auto sessions = server.sessions();
    std::uint64_t bytes_before = 0;
    for (auto& c : clients)
        bytes_before += c->bytes_received();
    const auto before = room_usage(server.pid(), sessions, false);
    const auto rest_started = Clock::now();
    const auto rest = std::chrono::duration<double>(rest_seconds);
    std::vector<std::thread> resting;
    for (auto& c : clients)
        resting.emplace_back([&c, rest] {
            c->run_until([] { return false; }, std::chrono::duration_cast<std::chrono::milliseconds>(rest));
        });
    for (auto& t : resting)
        t.join();
    const double rested = std::chrono::duration<double>(Clock::now() - rest_started).count();
    const auto after = room_usage(server.pid(), sessions, true);
    std::uint64_t bytes_after = 0;
    for (auto& c : clients)
        bytes_after += c->bytes_received();

    const double cpu_per_session = (after.cpu - before.cpu) / rested * 100 / learners;
    const double memory_per_session =
        static_cast<double>(after.memory - std::min(after.memory, idle_memory)) / learners / (1 << 20);
    const double bytes_per_session = static_cast<double>(bytes_after - bytes_before) / learners / rested;
    const std::string n = std::to_string(learners);
    if (!music) {
        bench_line(("room_first_picture_at_" + n).c_str(), firsts[firsts.size() / 2], "ms", alone_ms, "ms",
                   "median time to the first picture with every session opening at once, beside one session alone");
        bench_line(("room_first_picture_at_" + n + "_slowest").c_str(), firsts.back(), "ms", alone_ms, "ms",
                   "the slowest session's first picture (goal 300 ms), beside one session alone");
    }
    // the goals are said, not set beside: no anchor of this run stands for them
    bench_line((std::string("room_rest_cpu_per_session_") + label).c_str(), cpu_per_session, "%core",
               music ? "the whole server (its own process and every session's) at rest, per session (goal 2 %)"
                     : "the whole server (its own process and every session's) at rest, per session (goal 0.5 %)");
    bench_line(
        (std::string("room_memory_per_session_") + label).c_str(), memory_per_session, "MiB",
        "proportional set size of every process of the room, less the empty server's, per session (goal 12 MiB)");
    bench_line((std::string("room_rest_bytes_per_session_") + label).c_str(), bytes_per_session, "B/s",
               "bytes sent to each page per second at rest (goal 0 without music)");

    for (auto& c : clients)
        c->close();
    const auto until = Clock::now() + 10s;
    while (Clock::now() < until) {
        bool all = true;
        for (const auto& s : sessions)
            all = all && group_gone(s.launcher) && !server.ended(s.number).empty();
        if (all) break;
        std::this_thread::sleep_for(20ms);
    }
    for (const auto& s : sessions)
        if (!group_gone(s.launcher) || access(s.dir.c_str(), F_OK) == 0) {
            std::fprintf(stderr, "room_bench: session %d left something behind\n", s.number);
            ok = false;
        }
    return ok;
}

// The curve: one learner alone first, as every figure's reference, then each room.
bool run_curve(const std::string& server, const std::vector<std::string>& extra, const std::vector<int>& sizes,
               double rest_seconds, int turns) {
    using zelvane::web::bench::CurvePoint;
    const double spinning = zelvane::test::spinning_share(1000ms) * 100;
    const CurvePoint alone = zelvane::web::bench::curve_point(server, extra, 1, rest_seconds, turns);
    bool ok = alone.whole == 1;
    std::printf("room_bench: %-8s %-22s %-22s %-12s %-12s %-10s %-10s\n", "learners", "first picture med (p90)",
                "page turn med (p99)", "CPU/learner", "busiest thr", "B/s/learner", "MiB/learner");
    auto row = [](const CurvePoint& p) {
        std::printf(
            "room_bench: %-8d %8.0f ms (%6.0f)     %8.0f ms (%6.0f)     %8.2f %%    %8.1f %%    %8.0f   %8.2f%s\n",
            p.learners, p.first_median, p.first_p90, p.turn_median, p.turn_p99, p.cpu_per_learner, p.busiest_thread,
            p.bytes_per_learner, p.memory_per_learner,
            p.whole == p.learners ? "" : "  (not every learner's walk held)");
        std::fflush(stdout);
    };
    row(alone);
    for (int n : sizes) {
        const CurvePoint p = zelvane::web::bench::curve_point(server, extra, n, rest_seconds, turns);
        row(p);
        ok = ok && p.whole == n;
        const std::string at = "room_" + std::to_string(n) + "_";
        bench_line((at + "first_picture_median").c_str(), p.first_median, "ms", alone.first_median, "ms",
                   "every learner opening at once, sound on; beside one learner alone");
        bench_line((at + "first_picture_p90").c_str(), p.first_p90, "ms", alone.first_median, "ms",
                   "the same, 90th percentile; beside one learner alone");
        bench_line((at + "page_turn_median").c_str(), p.turn_median, "ms", alone.turn_median, "ms",
                   "a click in the demonstration to its next page's picture, sound on; beside one learner alone");
        bench_line((at + "page_turn_p99").c_str(), p.turn_p99, "ms", alone.turn_median, "ms",
                   "the same, 99th percentile; beside one learner alone's median");
        bench_line((at + "cpu_per_learner").c_str(), p.cpu_per_learner, "%core", alone.cpu_per_learner, "%core",
                   "the server and every session at the menu with its song, per learner (schedstat); beside one alone");
        bench_line((at + "busiest_server_thread").c_str(), p.busiest_thread, "%core", spinning, "%core",
                   "the server's busiest thread at the menu with its song; beside a spinning loop");
        bench_line((at + "bytes_per_learner").c_str(), p.bytes_per_learner, "B/s", alone.bytes_per_learner, "B/s",
                   "pictures and sound each page receives at the menu with its song; beside one learner alone");
        bench_line((at + "memory_per_learner").c_str(), p.memory_per_learner, "MiB", alone.memory_per_learner, "MiB",
                   "proportional set size of the room less the empty server's, per learner; beside one alone");
    }
    return ok;
}

std::vector<int> sizes_of(const char* text) {
    std::vector<int> sizes;
    for (const char* p = text; *p;) {
        const int n = std::atoi(p);
        if (n > 0) sizes.push_back(n);
        const char* comma = std::strchr(p, ',');
        if (!comma) break;
        p = comma + 1;
    }
    return sizes;
}

} // namespace

// room_bench [--learners N] [--rest-seconds S] [--curve 10,50,...] [--turns N] [--server PATH]
//            [--server-arg WORD]...
int main(int argc, char** argv) {
    int learners = 0, turns = 5;
    double rest_seconds = 5;
    std::vector<int> sizes{10, 50, 100, 150, 200};
    std::string server = std::string(ZELVANE_RUN_DIR) + "/zelvane-web";
    std::vector<std::string> extra;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--learners") == 0) learners = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--rest-seconds") == 0) rest_seconds = std::max(1.0, std::atof(argv[i + 1]));
        if (std::strcmp(argv[i], "--curve") == 0) sizes = sizes_of(argv[i + 1]);
        if (std::strcmp(argv[i], "--turns") == 0) turns = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--server") == 0) server = argv[i + 1];
        if (std::strcmp(argv[i], "--server-arg") == 0) extra.emplace_back(argv[i + 1]);
    }
    if (learners == 0) {
        const bool ok = run_curve(server, extra, sizes, rest_seconds, turns);
        std::printf("room_bench: %s\n", ok ? "every learner's walk held" : "FAILED: not every learner's walk held");
        return ok ? 0 : 1;
    }

    // one session alone: its time to the first picture is the reference (the best of three)
    double alone = 1e9;
    {
        WebServerProcess solo(server, {"--sessions", "1"});
        for (int i = 0; i < 3 && solo.running(); ++i) {
            PageClient client;
            PageClient::Options options;
            const auto started = Clock::now();
            if (client.open(kHost, solo.port(), options) && client.wait_frame(10s))
                alone = std::min(alone, ms(Clock::now() - started));
            client.close();
            solo.wait_log("session " + std::to_string(i + 1) + " ended", 3s);
        }
    }
    bench_line("room_first_picture_at_1", alone, "ms", "one session alone, best of three (goal 300 ms)");
    std::optional<std::uint64_t> menu;
    {
        WebServerProcess solo(server, {"--sessions", "1"});
        if (solo.running()) menu = menu_alone(solo);
    }
    if (!menu) {
        std::fprintf(stderr, "room_bench: a session alone never came to its menu\n");
        return 1;
    }
    const bool quiet = run_room(server, learners, rest_seconds, menu, alone);
    const bool music = run_room(server, learners, rest_seconds, std::nullopt, alone);
    std::printf("room_bench: %s\n",
                quiet && music ? "every session drew its menu; the next learner was refused" : "FAILED");
    return quiet && music ? 0 : 1;
}
