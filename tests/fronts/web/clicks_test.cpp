// Clicks that arrive together, as over a link that stalled and then delivered a second's worth
// at once: each reaches the demonstration as a click of its own, and ten of them advance it ten
// screens, as ten clicks a learner waited between do.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "page_client.h"
#include "web_server.h"

namespace {

using namespace zelvane::web::test;
using namespace std::chrono_literals;

const std::string kServer = std::string(ZELVANE_RUN_DIR) + "/zelvane-web";
constexpr std::uint16_t kSpace = 0x3920;
constexpr int kModtourX = 320, kModtourY = 255; // the menu's second lesson

// A page in the demonstration, its first screen drawn and still.
std::unique_ptr<PageClient> in_demonstration(WebServerProcess& server) {
    auto page = std::make_unique<PageClient>();
    if (!page->open("127.0.0.1", server.port(), {})) return nullptr;
    page->key(kSpace); // past the opening
    if (!page->settle(300ms, 15s)) return nullptr;
    page->click(kModtourX, kModtourY);
    if (!page->settle(500ms, 15s)) return nullptr;
    return page;
}

std::vector<std::uint8_t> button(char kind, int x, int y) {
    return {static_cast<std::uint8_t>(kind), 0,
            static_cast<std::uint8_t>(x),    static_cast<std::uint8_t>(x >> 8),
            static_cast<std::uint8_t>(y),    static_cast<std::uint8_t>(y >> 8)};
}

TEST(Clicks, TenThatArriveTogetherAdvanceTenScreens) {
    WebServerProcess server(kServer, {"--sessions", "2"});
    ASSERT_TRUE(server.running());
    auto patient = in_demonstration(server), hurried = in_demonstration(server);
    ASSERT_TRUE(patient && hurried) << server.log();
    const std::uint64_t first_screen = patient->picture_hash();
    ASSERT_EQ(hurried->picture_hash(), first_screen);

    std::vector<std::uint64_t> screens{first_screen};
    // the patient learner clicks once the screen's wait has begun (a second after it shows)
    for (int i = 0; i < 10; ++i) {
        patient->click(300, 300);
        ASSERT_TRUE(patient->settle(1500ms, 10s));
        screens.push_back(patient->picture_hash());
    }
    for (int i = 0; i < 10; ++i) { // sent back to back, before the server has read any of them
        hurried->send_raw(button('D', 300, 300));
        hurried->send_raw(button('U', 300, 300));
    }
    // each screen pauses a second before its wait, and the next click waits for that: still for
    // less than that is not the end
    ASSERT_TRUE(hurried->settle(1500ms, 30s));

    EXPECT_NE(patient->picture_hash(), first_screen);
    const auto at = std::find(screens.begin(), screens.end(), hurried->picture_hash());
    EXPECT_EQ(at - screens.begin(), 10) << "clicks that counted (11: a screen the patient one never saw)";
}

} // namespace
