// The BIOS keyboard: peeking leaves a key, reading takes it, the ring holds 15 keys and a
// read waits for a key that has not come yet.
#include "bios.h"
#include "machine_fixture.h"
#include "zelvane/input.h"
#include "zelvane/test/processes.h"

#include <chrono>
#include <thread>
#include <unistd.h>

namespace zelvane {
namespace {

using testing::call;
constexpr unsigned kZeroFlag = 1u << 6;

class KeyboardTest : public testing::MachineTest {};

TEST_F(KeyboardTest, PeekShowsTheHeadKeyWithoutTakingIt) {
    REGS r = call(0x16, 0x0100);
    EXPECT_EQ(r.x.ax, 0);
    EXPECT_TRUE(r.x.flags & kZeroFlag);
    EXPECT_EQ(bioskey(1), 0);

    push_key(m(), 0x1E61); // 'a'
    push_key(m(), 0x011B); // Esc behind it
    for (int i = 0; i < 2; ++i) {
        r = call(0x16, 0x0100);
        EXPECT_EQ(r.x.ax, 0x1E61);
        EXPECT_FALSE(r.x.flags & kZeroFlag);
        EXPECT_EQ(bioskey(1), 0x1E61); // the Esc behind it is not seen
    }
    EXPECT_EQ(call(0x16, 0x0000).x.ax, 0x1E61);
    EXPECT_EQ(bioskey(1), 0x011B);
    EXPECT_EQ(bioskey(0), 0x011B);
    EXPECT_EQ(bioskey(1), 0);
}

TEST_F(KeyboardTest, PeekOfAKeyWithCharacterCodeOnlyIsNotMistakenForNone) {
    push_key(m(), 0x0002);
    EXPECT_EQ(bioskey(1), 2);
    EXPECT_FALSE(call(0x16, 0x0100).x.flags & kZeroFlag);
}

TEST_F(KeyboardTest, BufferHoldsFifteenKeysAndDropsTheNext) {
    for (unsigned k = 1; k <= 15; ++k)
        EXPECT_TRUE(push_key(m(), static_cast<std::uint16_t>(0x1000 + k)));
    EXPECT_FALSE(push_key(m(), 0x1010));
    for (unsigned k = 1; k <= 15; ++k) {
        ASSERT_NE(bioskey(1), 0) << "key " << k << " is missing"; // a read would wait for ever
        EXPECT_EQ(bioskey(0), static_cast<int>(0x1000 + k));
    }
    EXPECT_EQ(bioskey(1), 0);
    EXPECT_TRUE(push_key(m(), 0x2000)); // room again once read
}

TEST_F(KeyboardTest, KeysKeepTheirOrderAcrossTheRingsEnd) {
    for (unsigned round = 0; round < 5; ++round) {
        for (unsigned k = 0; k < 7; ++k)
            push_key(m(), static_cast<std::uint16_t>(round * 16 + k));
        for (unsigned k = 0; k < 7; ++k)
            EXPECT_EQ(bioskey(0), static_cast<int>(round * 16 + k));
    }
}

TEST_F(KeyboardTest, ShiftFlagsComeInAl) {
    set_shift_flags(m(), 0x0A);
    REGS r = call(0x16, 0x0200);
    EXPECT_EQ(r.h.al, 0x0A);
    EXPECT_EQ(bioskey(2), 0x0A);
}

TEST_F(KeyboardTest, ReadWaitsForAKeyTypedLater) {
    const pid_t reader = gettid();
    std::thread typist([this, reader] {
        // typed once the reader is asleep in its read
        test::wait_until([reader] { return test::asleep_in_a_wait(reader); }, std::chrono::seconds(10));
        push_key(m(), 0x1C0D);
    });
    EXPECT_EQ(bioskey(0), 0x1C0D);
    typist.join();
}

} // namespace
} // namespace zelvane
