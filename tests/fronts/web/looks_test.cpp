// A session looks at its screen only when it may have changed: a page at a still menu with its
// music playing gets a stream of sound blocks, and not one of them makes the server capture the
// screen; the pointer moving still brings a frame at once.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <thread>

#include "page_client.h"
#include "web_server.h"

namespace {

using namespace zelvane::web::test;
using namespace std::chrono_literals;

const std::string kServer = std::string(ZELVANE_RUN_DIR) + "/zelvane-web";
const std::string kHost = "127.0.0.1";
constexpr std::uint16_t kSpace = 0x3920;

double looks(const WebServerProcess& server) {
    std::istringstream lines(http_get(kHost, server.port(), "/metrics").body);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("zelvane_screen_looks_total ")) return std::stod(line.substr(line.find(' ') + 1));
    ADD_FAILURE() << "no zelvane_screen_looks_total in /metrics";
    return -1;
}

TEST(ScreenLooks, AStillScreenWithSoundIsNotLookedAtAndAMoveIs) {
    WebServerProcess server(kServer, {"--sessions", "1"});
    ASSERT_TRUE(server.running());
    PageClient page;
    PageClient::Options with_sound;
    with_sound.target = "/ws";
    ASSERT_TRUE(page.open(kHost, server.port(), with_sound));
    ASSERT_TRUE(page.send_raw({'S', 1})); // the page's sound on
    page.key(kSpace);                     // past the opening
    ASSERT_TRUE(page.settle(1s, 20s)) << server.log();

    const double before = looks(server);
    const std::uint64_t received = page.bytes_received();
    const int frames = page.frames();
    page.run_until([] { return false; }, 2s); // reads and answers whatever comes
    const double still = looks(server);
    EXPECT_GT(page.bytes_received() - received, 8000u) << "the menu's music went out";
    EXPECT_EQ(page.frames(), frames);
    // a look the page's last "drawn" or a lapsed picture hold asked for may fall in the window
    EXPECT_LE(still - before, 2) << "about 50 sound blocks a second, each a look without the gating";

    const std::vector<std::uint8_t> move{'M', 100, 0, 100, 0};
    ASSERT_TRUE(page.send_raw(move));
    EXPECT_TRUE(page.wait_frame(3s)) << "a pointer move is drawn";
    EXPECT_GT(looks(server), still);
}

} // namespace
