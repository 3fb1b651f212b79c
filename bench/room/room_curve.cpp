// The room's scale curve.
#include "room_curve.h"

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "page_client.h"
#include "room_usage.h"
#include "session_limits.h"
#include "web_server.h"

namespace zelvane::web::bench {
namespace {

using namespace zelvane::web::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kHost = "127.0.0.1";
constexpr int kDemoX = 325, kDemoY = 255; // the menu's button of the demonstration
constexpr int kTurnX = 100, kTurnY = 100; // a click anywhere in it turns the page
constexpr std::uint16_t kSpace = 0x3920;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::vector<std::uint8_t> button(std::uint8_t kind) {
    return {kind, 0, kTurnX & 0xFF, kTurnX >> 8, kTurnY & 0xFF, kTurnY >> 8};
}

// True once the picture differs from `page`.  The picture is hashed only when a frame came: a
// check on every message (some fifty sound blocks a second a page) made the load client, on the
// server's cores, the busiest program of a large room.
auto picture_changed(const PageClient& c, std::uint64_t page) {
    return [&c, page, seen = -1]() mutable {
        if (c.frames() == seen) return false;
        seen = c.frames();
        return c.picture_hash() != page;
    };
}

struct Learner {
    PageClient client;
    bool at_menu = false, whole = false;
    double first_ms = 0;
    std::vector<double> turns;
    std::string why;
};

// Opens the page, turns its sound on as the page's first click does, waits for the menu.
void come_in(Learner& l, unsigned short port) {
    PageClient::Options options;
    options.target = "/ws";
    const auto started = Clock::now();
    if (!l.client.open(kHost, port, options)) {
        l.why = "not admitted";
        return;
    }
    if (!l.client.wait_frame(30s)) {
        l.why = "no first picture";
        return;
    }
    l.first_ms = ms(Clock::now() - started);
    l.client.send_raw({'S', 1});
    l.client.key(kSpace); // skips the opening; the menu drops it as a stray key if it is over
    l.client.settle(500ms, 20s);
    l.at_menu = l.client.width() > 0;
    if (!l.at_menu) l.why = "no menu";
}

// Into the demonstration, then `turns` pages, each once the last has settled.
void turn_pages(Learner& l, int turns) {
    if (!l.at_menu) return;
    PageClient& c = l.client;
    const std::uint64_t menu = c.picture_hash();
    c.send_raw({'M', kDemoX & 0xFF, kDemoX >> 8, kDemoY & 0xFF, kDemoY >> 8});
    c.settle(150ms, 2s);
    c.click(kDemoX, kDemoY);
    if (!c.run_until(picture_changed(c, menu), 20s)) {
        l.why = "the demonstration did not come";
        return;
    }
    c.settle(400ms, 20s);
    for (int i = 0; i < turns; ++i) {
        // as a hand clicks, the button down a moment; the turn is timed from the release (the
        // lesson goes on when the button comes up), or from the press if it went on before
        const std::uint64_t page = c.picture_hash();
        auto clicked = Clock::now();
        c.send_raw(button('D'));
        c.run_until(picture_changed(c, page), 120ms);
        const bool released = c.picture_hash() == page;
        if (released) {
            clicked = Clock::now();
            c.send_raw(button('U'));
        }
        if (!c.run_until(picture_changed(c, page), 20s)) {
            l.why = "a page did not turn";
            return;
        }
        l.turns.push_back(ms(Clock::now() - clicked));
        if (!released) c.send_raw(button('U'));
        c.settle(400ms, 20s);
    }
    l.whole = true;
}

} // namespace

CurvePoint curve_point(const std::string& program, const std::vector<std::string>& extra, int learners,
                       double rest_seconds, int turns) {
    CurvePoint p;
    p.learners = learners;
    std::vector<std::string> arguments{"--sessions", std::to_string(learners)};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    WebServerProcess server(program, arguments);
    if (!server.running()) {
        std::fprintf(stderr, "room_bench: the server did not start\n");
        return p;
    }
    const std::uint64_t idle_memory = process_memory(server.pid());
    std::vector<std::unique_ptr<Learner>> room;
    for (int i = 0; i < learners; ++i)
        room.push_back(std::make_unique<Learner>());
    // every learner comes in at once; then the room rests at the menu, measured; then pages turn
    std::barrier in(learners + 1), rested(learners + 1);
    const auto rest = std::chrono::milliseconds(static_cast<long>(rest_seconds * 1000));
    std::vector<std::thread> threads;
    for (int i = 0; i < learners; ++i)
        threads.emplace_back([&, i] {
            Learner& l = *room[i];
            come_in(l, server.port());
            in.arrive_and_wait();
            l.client.run_until([] { return false; }, rest);
            rested.arrive_and_wait();
            turn_pages(l, turns);
        });
    in.arrive_and_wait();
    const auto sessions = server.sessions();
    std::uint64_t bytes_before = 0;
    for (auto& l : room)
        bytes_before += l->client.bytes_received();
    const RoomUsage before = room_usage(server.pid(), sessions, false);
    const auto rest_started = Clock::now();
    rested.arrive_and_wait();
    const double rested_s = std::chrono::duration<double>(Clock::now() - rest_started).count();
    const RoomUsage after = room_usage(server.pid(), sessions, true);
    std::uint64_t bytes_after = 0;
    for (auto& l : room)
        bytes_after += l->client.bytes_received();
    for (auto& t : threads)
        t.join();

    std::vector<double> firsts, turn_times;
    for (int i = 0; i < learners; ++i) {
        const Learner& l = *room[i];
        if (l.first_ms > 0) firsts.push_back(l.first_ms);
        turn_times.insert(turn_times.end(), l.turns.begin(), l.turns.end());
        if (l.whole)
            ++p.whole;
        else
            std::fprintf(stderr, "room_bench: %d learners: learner %d: %s\n", learners, i + 1, l.why.c_str());
    }
    p.first_median = percentile(firsts, 0.5);
    p.first_p90 = percentile(firsts, 0.9);
    p.turn_median = percentile(turn_times, 0.5);
    p.turn_p99 = percentile(turn_times, 0.99);
    p.cpu_per_learner = (after.cpu - before.cpu) / rested_s * 100 / learners;
    p.busiest_thread = busiest_thread(before, after, rested_s);
    p.bytes_per_learner = static_cast<double>(bytes_after - bytes_before) / learners / rested_s;
    p.memory_per_learner =
        static_cast<double>(after.memory - std::min(after.memory, idle_memory)) / learners / (1 << 20);

    for (auto& l : room)
        l->client.close();
    const auto until = Clock::now() + 20s;
    while (Clock::now() < until) {
        bool all = true;
        for (const auto& s : sessions)
            all = all && group_gone(s.launcher);
        if (all) break;
        std::this_thread::sleep_for(20ms);
    }
    return p;
}

} // namespace zelvane::web::bench
