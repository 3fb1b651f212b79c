// A page that runs the chip itself: at the menu with its song it is sent the card's blocks and
// none of the server's rendering, a few kilobytes a second; the blocks played on a chip of the
// test's own make the song; a page that comes back on a new socket is first given the chip's whole
// state; a page that switches to the rendering gets that instead.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "fm_renderer.h"
#include "page_client.h"
#include "web_server.h"

namespace {

using namespace zelvane::web::test;
using namespace std::chrono_literals;

const std::string kServer = std::string(ZELVANE_RUN_DIR) + "/zelvane-web";
const std::string kHost = "127.0.0.1";
constexpr std::uint16_t kSpace = 0x3920;

// The card blocks played one after another, as the page's worklet plays them.
struct PageChip {
    struct Queue {
        std::deque<zelvane::FmWrite> writes;
        const zelvane::FmWrite* front() const { return writes.empty() ? nullptr : &writes.front(); }
        void pop() { writes.pop_front(); }
    };
    // The block's writes, or nothing when the bytes are not a card block.
    static std::optional<std::vector<zelvane::FmWrite>> writes_of(const std::vector<std::uint8_t>& m) {
        if (m.size() < 5 || m[0] != 'C') return std::nullopt;
        const unsigned frames = m[1] | m[2] << 8, count = m[3] | m[4] << 8;
        const std::size_t samples = m.size() - 5 - 5 * std::size_t(count);
        if (m.size() < 5 + 5 * std::size_t(count) || (samples != 0 && samples != frames / 2)) return std::nullopt;
        std::vector<zelvane::FmWrite> writes;
        for (unsigned i = 0; i < count; ++i) {
            const std::uint8_t* w = &m[5 + 5 * i];
            writes.push_back({unsigned(w[0] | w[1] << 8), std::uint16_t(w[2] | w[3] << 8), w[4]});
        }
        return writes;
    }
    double play(const std::vector<std::uint8_t>& message) {
        const auto writes = writes_of(message);
        EXPECT_TRUE(writes) << "not a card block";
        if (!writes) return 0;
        const unsigned frames = message[1] | message[2] << 8;
        for (const zelvane::FmWrite& w : *writes)
            queue.writes.push_back({at + w.at, w.reg, w.value});
        std::vector<std::int16_t> out(2 * frames);
        chip.render(out, at, queue);
        at += frames;
        double sum = 0;
        for (std::int16_t s : out)
            sum += double(s) * s;
        return sum;
    }
    zelvane::audio::FmRenderer chip;
    Queue queue;
    std::uint64_t at = 0;
};

TEST(PageChip, AtTheMenuThePageGetsTheCardsBlocksAndTheirWritesMakeTheSong) {
    WebServerProcess server(kServer, {"--sessions", "1"});
    ASSERT_TRUE(server.running());
    PageClient page;
    PageClient::Options with_sound;
    with_sound.target = "/ws";
    ASSERT_TRUE(page.open(kHost, server.port(), with_sound));
    page.keep('C');
    ASSERT_TRUE(page.send_raw({'S', 2})); // the page's sound on, on its own chip
    page.key(kSpace);                     // past the opening
    ASSERT_TRUE(page.settle(1s, 20s)) << server.log();

    const std::uint64_t wire = page.wire_bytes_received();
    const int blocks = page.messages('C');
    page.run_until([] { return false; }, 3s);
    EXPECT_EQ(page.messages('S'), 0) << "no rendered sound for a page that runs the chip";
    EXPECT_GE(page.messages('C') - blocks, 120) << "about 50 blocks a second, 20 ms each";
    const double per_second = double(page.wire_bytes_received() - wire) / 3;
    EXPECT_LT(per_second, 5000) << "the menu's song costs the page a few kilobytes a second";

    PageChip chip;
    double energy = 0;
    for (const auto& block : page.kept())
        energy += chip.play(block);
    EXPECT_GT(std::sqrt(energy / double(2 * chip.at)), 300) << "the song's writes came: it is heard";

    // the page comes back on a new socket: its chip may have missed blocks, so it is given all
    // (a block or two made before it came back may come first)
    page.vanish();
    page.forget_kept();
    ASSERT_TRUE(page.reopen(kHost, server.port()));
    ASSERT_TRUE(page.send_raw({'S', 2}));
    ASSERT_TRUE(page.run_until([&] { return page.kept().size() >= 5; }, 5s));
    std::optional<std::vector<zelvane::FmWrite>> state;
    for (std::size_t i = 0; i < 5 && !state; ++i)
        if (auto writes = PageChip::writes_of(page.kept()[i]);
            writes && !writes->empty() && writes->front().reg == zelvane::kFmResetChip)
            state = writes;
    ASSERT_TRUE(state) << "no block gave the chip's state from power-on";
    EXPECT_GT(state->size(), 20u) << "every register the song has set";

    // switched to the rendering, it is sent the rendering
    ASSERT_TRUE(page.send_raw({'S', 1}));
    ASSERT_TRUE(page.run_until([&] { return page.messages('S') > 10; }, 5s));
}

} // namespace
