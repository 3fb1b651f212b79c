// The page's frames: decoded as the page decodes them, every sequence of changes leaves the
// page's copy equal to the machine's picture, and a still screen sends nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "frames.h"
#include "machine_test_base.h"
#include "zelvane/input.h"

namespace zelvane::web {
namespace {

// The page's side, as page/screen.js keeps it.
struct PageCopy {
    int width = 0, height = 0;
    // One colour index per pixel, row after row without padding: pixel (x, y) sits at y * width +
    // x.
    std::vector<std::uint8_t> indices;
    std::array<Rgb, 256> colours{};
    PointerState pointer;

    // Low byte first: 0x80, 0x02 reads as 640. The shift binds before the |, and at() throws on a
    // frame cut short instead of reading past its end.
    static int u16(const std::vector<std::uint8_t>& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }

    // Walks the frame once with `at` as the cursor: six bytes of head, the colours and the pointer
    // if their flags are set, then the counted spans. Neither optional part carries a length, so
    // the order and sizes here must match the encoder's. A failed ASSERT leaves only this method;
    // the calling test runs on.
    void apply(const std::vector<std::uint8_t>& b) {
        ASSERT_GE(b.size(), 8u);
        ASSERT_EQ(b[0], kFrameMessage);
        const int w = u16(b, 1), h = u16(b, 3), flags = b[5];
        std::size_t at = 6;
        if (w != width || h != height) {
            width = w;
            height = h;
            // The pattern from SetUp holds no 0xEE, so a pixel of it that the encoder leaves out
            // after a change of size shows as a difference.
            indices.assign(static_cast<std::size_t>(w) * h, 0xEE); // garbage until sent
        }
        if (flags & kFrameColours) {
            for (Rgb& c : colours)
                for (auto& v : c)
                    v = b.at(at++);
        }
        if (flags & kFramePointer) {
            pointer.shown = b.at(at) != 0;
            // The cast to sixteen signed bits brings negative positions back: 0xFFFF becomes -1.
            pointer.left = static_cast<std::int16_t>(u16(b, at + 1));
            pointer.top = static_cast<std::int16_t>(u16(b, at + 3));
            at += 5;
            for (auto& m : pointer.screen_mask)
                m = static_cast<std::uint16_t>(u16(b, at)), at += 2;
            for (auto& m : pointer.cursor_mask)
                m = static_cast<std::uint16_t>(u16(b, at)), at += 2;
        }
        const int spans = u16(b, at);
        at += 2;
        for (int s = 0; s < spans; ++s) {
            const int y = u16(b, at), x = u16(b, at + 2), n = u16(b, at + 4);
            at += 6;
            ASSERT_LT(y, height);
            ASSERT_LE(x + n, width);
            std::memcpy(&indices[static_cast<std::size_t>(y) * width + x], &b.at(at), n);
            at += n;
        }
        // Bytes left over mean that the two sides disagree about the layout, even where the
        // picture came out right.
        EXPECT_EQ(at, b.size());
    }
};

class Frames : public MachineTest {
  protected:
    void SetUp() override {
        MachineTest::SetUp();
        m().hardware.video.mode = static_cast<std::uint8_t>(VideoMode::Vga16);
        // Runs of seven equal pixels, stepping through 0 to 15: every value fits the four bits
        // that this mode shows.
        for (int i = 0; i < kVideoBytes; ++i)
            m().hardware.video.memory[i] = static_cast<std::uint8_t>((i / 7) % 16);
        m().hardware.mouse.visible = 0;
    }

    // Compares with a fresh capture, not with what the encoder remembers, so a change the encoder
    // missed is found too.
    void expect_page_shows_machine() {
        Picture now;
        capture(m(), now);
        ASSERT_EQ(page.width, now.size.width);
        ASSERT_EQ(page.height, now.size.height);
        EXPECT_TRUE(page.indices == now.indices);
        EXPECT_TRUE(page.colours == now.colours);
        EXPECT_TRUE(page.pointer == now.pointer);
    }
    // An empty frame means nothing to send and leaves the page as it was. The encoder sends
    // differences, so each frame it makes has to reach the page, in order.
    std::vector<std::uint8_t> send() {
        auto frame = encoder.encode(m());
        if (!frame.empty()) page.apply(frame);
        return frame;
    }

    FrameEncoder encoder;
    PageCopy page;
};

TEST_F(Frames, FirstFrameBringsTheWholeScreenThenAStillScreenSendsNothing) {
    const auto first = send();
    EXPECT_GT(first.size(), static_cast<std::size_t>(kVideoBytes));
    expect_page_shows_machine();
    EXPECT_TRUE(send().empty());
    EXPECT_TRUE(send().empty());
}

TEST_F(Frames, OnePixelCostsOneShortSpan) {
    send();
    // Pixel 78797 holds 78797 / 7 % 16 = 8 and becomes 13: still within the low four bits, so the
    // change is visible.
    m().hardware.video.memory[123 * 640 + 77] ^= 0x05;
    const auto frame = send();
    EXPECT_EQ(frame.size(), 6u + 2u + 6u + 1u); // header, span count, one span of one index
    expect_page_shows_machine();
}

TEST_F(Frames, ResetSendsEverythingAgain) {
    send();
    // Both sides start over together: an empty page has width 0, and a frame of differences alone
    // could not fill it.
    encoder.reset();
    page = PageCopy{};
    send();
    expect_page_shows_machine();
}

struct Change {
    const char* name;
    std::function<void(Machine&)> apply;
    std::size_t at_most; // bytes the frame may take
};
void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

// Frames already brings the gtest fixture base, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class FrameChanges : public Frames, public testing::WithParamInterface<Change> {};

// The first send() sets the baseline, so the second frame carries the change alone. The last one
// must be empty: the encoder has to remember what it just sent.
TEST_P(FrameChanges, LeaveThePageShowingTheMachine) {
    send();
    GetParam().apply(m());
    const auto frame = send();
    EXPECT_FALSE(frame.empty());
    EXPECT_LE(frame.size(), GetParam().at_most);
    expect_page_shows_machine();
    EXPECT_TRUE(send().empty());
}

// Both corners are included: 100 to 139 by 200 to 209 is 40 pixels in each of 10 rows.
void fill_rect(Machine& m, int x0, int y0, int x1, int y1, std::uint8_t c) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            m.hardware.video.memory[y * 640 + x] = c;
}

// The limits add up the parts: 8 for head and span count, 768 for 256 colours of three bytes, 69
// for the pointer (1 shown, 4 position, 64 masks), and 6 plus its pixels for a span. The bar may
// take 8 + 10 * 46 = 468 bytes; a palette change may take 776, which leaves no room for a single
// span.
INSTANTIATE_TEST_SUITE_P(
    Changes, FrameChanges,
    testing::Values(
        Change{"ABarSendsItsRowsOnly", [](Machine& m) { fill_rect(m, 100, 200, 139, 209, 3); }, 8 + 10 * (6 + 40)},
        Change{"APaletteRegister", [](Machine& m) { m.hardware.video.palette[3] = 0x3F; }, 8 + 768},
        Change{"ADacColour",
               [](Machine& m) {
                   m.hardware.video.dac[1] = {63, 0, 0};
               },
               8 + 768},
        Change{"PointerMoved", [](Machine& m) { move_pointer(m, 10, 20); }, 8 + 69},
        Change{"PointerHidden", [](Machine& m) { m.hardware.mouse.visible = -1; }, 8 + 69},
        Change{"PointerShapeChanged", [](Machine& m) { m.hardware.mouse.shape.cursor_mask[3] = 0xFFFF; }, 8 + 69},
        Change{"ToMode13h",
               [](Machine& m) {
                   // A new size makes the page drop its pixels, so the limit has room for all 200
                   // rows of 320.
                   m.hardware.video.mode = static_cast<std::uint8_t>(VideoMode::Vga256);
                   m.hardware.video.memory[5] = 200;
               },
               8 + 768 + 69 + 200 * (6 + 320)},
        Change{"HighBitsOfMode12hMemoryAreNotShown", [](Machine& m) { m.hardware.video.memory[0] = 0x10 | 1; }, 20},
        Change{"ToTextModeABlackScreen",
               [](Machine& m) { m.hardware.video.mode = static_cast<std::uint8_t>(VideoMode::Text); },
               8 + 768 + 69 + 480 * 646}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Frames, HighBitsOfMode12hMemoryChangeNothingShown) {
    send();
    // Pixel 0 goes from 0 to 0x30, whose low four bits are still 0: the encoder must compare what
    // is shown, not the raw memory.
    m().hardware.video.memory[0] = static_cast<std::uint8_t>((m().hardware.video.memory[0] & 0x0F) | 0x30);
    EXPECT_TRUE(send().empty());
}

TEST_F(Frames, TheGenerationReadBeforeTheStateIsKept) {
    // With the number read first, a change that lands during the encoding leaves the machine's
    // number ahead of the encoder's, so it can still be noticed.
    m().hardware.video.generation.store(41);
    send();
    EXPECT_EQ(encoder.generation(), 41u);
}

} // namespace
} // namespace zelvane::web
