// One learner at the menu with its song, its page's sound on: the server's processor time (every
// thread of zelvane-web, from the scheduler's count) and the bytes its link carries (the client
// socket's own count, compression and framing included), for a page that runs the chip itself
// beside one that gets the server's rendering, and one with the sound off as the floor.  Each
// way is measured three times in turn, on a session of its own, over the same window; the
// medians go out as BENCH lines, the chip's beside the rendering's.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "page_client.h"
#include "web_server.h"
#include "zelvane/test/bench_line.h"
#include "zelvane/test/procfs.h"

namespace {

using namespace zelvane::web::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kHost = "127.0.0.1";
constexpr std::uint16_t kSpace = 0x3920;
constexpr auto kWindow = 10s;
constexpr int kRounds = 3;

struct Figures {
    double core_percent = 0; // of one core, the whole server
    double bytes_per_second = 0;
};

// The sound switch: 0 off, 1 the server's rendering, 2 the page's chip.
bool measure(WebServerProcess& server, std::uint8_t how, Figures& out) {
    PageClient page;
    PageClient::Options options;
    options.target = "/ws";
    if (!page.open(kHost, server.port(), options)) return false;
    page.send_raw({'S', how});
    page.key(kSpace); // past the opening
    if (!page.settle(1s, 30s)) return false;
    page.run_until([] { return false; }, 2s); // the song well under way, the stream steady
    const std::uint64_t wire = page.wire_bytes_received();
    const double cpu = zelvane::test::cpu_seconds(server.pid());
    const auto started = Clock::now();
    page.run_until([] { return false; }, kWindow);
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    out.core_percent = 100 * (zelvane::test::cpu_seconds(server.pid()) - cpu) / seconds;
    out.bytes_per_second = double(page.wire_bytes_received() - wire) / seconds;
    page.close();
    return true;
}

} // namespace

int main() {
    WebServerProcess server(std::string(ZELVANE_RUN_DIR) + "/zelvane-web", {"--sessions", "2"});
    if (!server.running()) {
        std::fprintf(stderr, "page_sound_bench: the server did not start\n");
        return 1;
    }
    const char* names[] = {"off", "rendered", "chip"};
    std::vector<double> cpu[3], bytes[3];
    for (int round = 0; round < kRounds; ++round)
        for (std::uint8_t how : {std::uint8_t(2), std::uint8_t(1), std::uint8_t(0)}) {
            Figures f;
            if (!measure(server, how, f)) {
                std::fprintf(stderr, "page_sound_bench: the %s page never reached its menu\n%s\n", names[how],
                             server.log().c_str());
                return 1;
            }
            std::printf("page_sound_bench: round %d, sound %s: server %.2f%% of a core, %.0f bytes/s\n", round + 1,
                        names[how], f.core_percent, f.bytes_per_second);
            cpu[how].push_back(f.core_percent);
            bytes[how].push_back(f.bytes_per_second);
        }
    using zelvane::test::bench_line;
    using zelvane::test::median;
    bench_line("page_sound_chip_server_cpu", median(cpu[2]), "%core", median(cpu[1]), "%core",
               "the server rendering the same menu's song for the page");
    bench_line("page_sound_chip_link", median(bytes[2]) / 1000, "KB/s", median(bytes[1]) / 1000, "KB/s",
               "the server's rendered stream of the same song");
    // what the sound itself adds to a session that is there anyway
    bench_line("page_sound_chip_added_cpu", median(cpu[2]) - median(cpu[0]), "%core", median(cpu[1]) - median(cpu[0]),
               "%core", "what the server's rendering adds over the same session with its sound off");
    std::printf("page_sound_bench: the page's chip: %.2f%% of a core (goal 0.5%%), %.2f KB/s (goal 5 KB/s)\n",
                median(cpu[2]), median(bytes[2]) / 1000);
    return 0;
}
