// The page's messages: the few well-formed ones are understood, everything else is refused
// before it reaches the machine; understood ones reach it as the window's input does.
#include <gtest/gtest.h>

#include "machine_test_base.h"
#include "messages.h"

namespace zelvane::web {
namespace {

// Checks the step from raw bytes to a PageMessage apart from the step from a message to the
// machine's input. The parameterized cases ask only whether parse_message accepts the bytes, and
// two further tests look at the decoded fields. The Apply tests send bytes through both steps,
// then read the mouse and keyboard state of a machine made anew for each test.
struct Bytes {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool valid;
};
// GoogleTest finds this overload through the argument's namespace and prints the case's name in a
// failure instead of a dump of the struct.
void PrintTo(const Bytes& b, std::ostream* os) {
    *os << b.name;
}

class ParseMessage : public testing::TestWithParam<Bytes> {};

TEST_P(ParseMessage, AcceptsOnlyWellFormedMessages) {
    EXPECT_EQ(parse_message(GetParam().bytes).has_value(), GetParam().valid);
}

// The length must match the type exactly: 5 bytes for a move, 6 for a press or release, 3 for a
// key, 2 for the sound switch, 1 for 'A' and 'L'. Buttons 0 to 2 pass and 3 is refused.
INSTANTIATE_TEST_SUITE_P(
    Messages, ParseMessage,
    testing::Values(Bytes{"Move", {'M', 10, 0, 20, 0}, true}, Bytes{"Press", {'D', 0, 1, 0, 2, 0}, true},
                    Bytes{"ReleaseMiddle", {'U', 2, 1, 0, 2, 0}, true}, Bytes{"Key", {'K', 0x1B, 0x01}, true},
                    Bytes{"Drawn", {'A'}, true}, Bytes{"SoundOn", {'S', 1}, true}, Bytes{"SoundOff", {'S', 0}, true},
                    Bytes{"SoundOnThePagesChip", {'S', 2}, true}, Bytes{"SoundNoneOfThese", {'S', 3}, false},
                    Bytes{"Empty", {}, false}, Bytes{"MoveTooShort", {'M', 1, 0, 2}, false},
                    Bytes{"MoveTooLong", {'M', 1, 0, 2, 0, 0}, false},
                    Bytes{"UnknownButton", {'D', 3, 1, 0, 2, 0}, false}, Bytes{"KeyTooShort", {'K', 1}, false},
                    Bytes{"DrawnWithTail", {'A', 0}, false}, Bytes{"Ping", {'L'}, true},
                    Bytes{"PingWithTail", {'L', 0}, false}, Bytes{"UnknownType", {'Z', 0, 0}, false},
                    Bytes{"Text", {'h', 'e', 'l', 'l', 'o'}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseMessage, TheSoundSwitchSaysHowThePagePlays) {
    for (const auto& [byte, how] : {std::pair{0, PageSound::Off}, {1, PageSound::Rendered}, {2, PageSound::Chip}}) {
        const auto m = parse_message(std::vector<std::uint8_t>{'S', std::uint8_t(byte)});
        ASSERT_TRUE(m);
        EXPECT_EQ(m->sound, how) << byte;
    }
}

TEST(ParseMessage, ReadsSignedLittleEndianPoints) {
    // The low byte comes first: 0x7F, 0x02 is 0x027F, or 639, and 0xFF, 0xFF is -1 as a signed
    // 16-bit value.
    const auto m = parse_message(std::vector<std::uint8_t>{'D', 1, 0x7F, 0x02, 0xFF, 0xFF});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, PageMessage::Kind::Press);
    EXPECT_EQ(m->button, 1);
    EXPECT_EQ(m->x, 0x27F);
    EXPECT_EQ(m->y, -1);
}

class Apply : public MachineTest {
  protected:
    // The assertion returns from this helper only, so a refused message is not applied but the
    // calling test runs on.
    void send(std::vector<std::uint8_t> bytes) {
        auto message = parse_message(bytes);
        ASSERT_TRUE(message);
        apply(m(), *message);
    }
};

TEST_F(Apply, APressCountsWhereItHappenedAndPointsOutsideAreClamped) {
    send({'D', 0, 100, 0, 50, 0});
    send({'U', 0, 0xFF, 0xFF, 0x00, 0x10}); // (-1, 4096)
    const MouseDriver& mouse = m().hardware.mouse;
    EXPECT_EQ(mouse.press[0].count, 1);
    EXPECT_EQ(mouse.press[0].x, 100);
    EXPECT_EQ(mouse.press[0].y, 50);
    EXPECT_EQ(mouse.release[0].count, 1);
    EXPECT_EQ(mouse.release[0].x, 0);
    // 4096 lies below the screen and is pulled back to the last row, as -1 is pulled to column 0;
    // the release itself still counts.
    EXPECT_EQ(mouse.release[0].y, kScreenHeight - 1);
    EXPECT_EQ(mouse.buttons, 0);
}

TEST_F(Apply, KeysEnterTheBiosBufferUntilItIsFull) {
    // The count has to exceed what the ring holds, or the full case is not reached.
    for (int i = 0; i < 20; ++i)
        send({'K', 0x0D, 0x1C});
    const Keyboard& k = m().hardware.keyboard;
    // Adding the ring's size keeps the difference from going negative once the tail has wrapped.
    // One slot stays free, since head equal to tail means empty: in a ring of 16 words, head 4 and
    // tail 3 give 15 keys.
    EXPECT_EQ((k.tail - k.head + kKeyRingWords) % kKeyRingWords, kKeyRingWords - 1);
    // The message's first byte is the low one, so 0x0D, 0x1C is stored as 0x1C0D.
    EXPECT_EQ(k.ring[k.head], 0x1C0D);
}

} // namespace
} // namespace zelvane::web
