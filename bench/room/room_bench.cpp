// Fifty learners on one server.  Each is a small WebSocket client (no browser) that opens a
// session, waits for its menu, clicks into a lesson, leaves it with Esc and waits for the menu
// again; then the room rests and is measured, and one more learner is refused with the full page.
// Twice: without music (every session with -nosound), and with it (the sessions only opened:
// with music the menu keeps moving, so the walk through a lesson is the first run's).  Figures as BENCH lines,
// each beside a reference of this run (the time for one session alone, or the goal); the
// exit status says whether every session drew its menu and the next learner was refused.
#include "zelvane/test/bench_line.h"
#include "zelvane/test/processes.h"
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

#include "page_client.h"
#include "session_limits.h"
#include "web_server.h"

namespace {

using namespace zelvane::web::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kHost = "127.0.0.1";
constexpr int kLessonX = 325, kLessonY = 255; // the menu's first lesson button
constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kSpace = 0x3920;

struct Stat {
    pid_t group = 0, parent = 0;
    double cpu = 0;
};

bool read_stat(pid_t pid, Stat& out) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return false;
    char state = 0;
    int parent = 0, group = 0;
    unsigned long long user = 0, system = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %d %d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &state, &parent,
                    &group, &user, &system) != 5)
        return false;
    out.group = group;
    out.parent = parent;
    out.cpu = static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return true;
}

// The server and every process of its sessions' groups: CPU seconds so far, memory now.
struct Usage {
    double cpu = 0;
    std::uint64_t memory = 0;
    int processes = 0;
};

Usage usage_of(pid_t server, const std::vector<StartedSession>& sessions) {
    std::set<pid_t> groups;
    for (const auto& s : sessions)
        groups.insert(s.launcher);
    Usage u;
    Stat own;
    if (read_stat(server, own)) u.cpu += own.cpu;
    u.memory += zelvane::web::process_memory(server);
    u.processes = 1;
    DIR* proc = opendir("/proc");
    while (dirent* e = proc ? readdir(proc) : nullptr) {
        const long pid = std::strtol(e->d_name, nullptr, 10);
        Stat st;
        if (pid <= 0 || pid == server || !read_stat(static_cast<pid_t>(pid), st) || !groups.count(st.group)) continue;
        u.cpu += st.cpu;
        u.memory += zelvane::web::process_memory(static_cast<pid_t>(pid));
        u.processes++;
    }
    if (proc) closedir(proc);
    return u;
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void bench(const char* name, double value, const char* unit, double reference, const char* reference_unit,
           const char* what) {
    zelvane::test::bench_line(name, value, unit, reference, reference_unit, what);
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
    const Usage before = usage_of(server.pid(), sessions);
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
    const Usage after = usage_of(server.pid(), sessions);
    std::uint64_t bytes_after = 0;
    for (auto& c : clients)
        bytes_after += c->bytes_received();

    const double cpu_per_session = (after.cpu - before.cpu) / rested * 100 / learners;
    const double memory_per_session =
        static_cast<double>(after.memory - std::min(after.memory, idle_memory)) / learners / (1 << 20);
    const double bytes_per_session = static_cast<double>(bytes_after - bytes_before) / learners / rested;
    const std::string n = std::to_string(learners);
    if (!music) {
        bench(("room_first_picture_at_" + n).c_str(), firsts[firsts.size() / 2], "ms", alone_ms, "ms",
              "median time to the first picture with every session opening at once, beside one session alone");
        bench(("room_first_picture_at_" + n + "_slowest").c_str(), firsts.back(), "ms", 300, "ms",
              "the slowest session's first picture, beside the goal");
    }
    bench((std::string("room_rest_cpu_per_session_") + label).c_str(), cpu_per_session, "%core", music ? 2.0 : 0.5,
          "%core", "the whole server (its own process and every session's) at rest, per session, beside the goal");
    bench((std::string("room_memory_per_session_") + label).c_str(), memory_per_session, "MiB", 12, "MiB",
          "proportional set size of every process of the room, less the empty server's, per session, beside the goal");
    bench((std::string("room_rest_bytes_per_session_") + label).c_str(), bytes_per_session, "B/s",
          static_cast<double>(after.processes) / learners, "processes",
          "bytes sent to each page per second at rest (goal 0), beside the processes per session");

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

} // namespace

int main(int argc, char** argv) {
    int learners = 50;
    double rest_seconds = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--learners") == 0) learners = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--rest-seconds") == 0) rest_seconds = std::max(1.0, std::atof(argv[i + 1]));
    }
    const std::string server = std::string(ZELVANE_RUN_DIR) + "/zelvane-web";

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
    bench("room_first_picture_at_1", alone, "ms", 300, "ms", "one session alone (best of three), beside the goal");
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
