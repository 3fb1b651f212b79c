// The learner's input held until a program has read what went before: clicks that arrive in one
// bunch reach the programs one look at a time, moves waiting between them collapse to the last,
// and a program that never looks holds nothing up for longer than the queue's limit.
#include <gtest/gtest.h>

#include "input_queue.h"
#include "machine_test_base.h"
#include "zelvane/machine.h"

#include <unistd.h>

namespace zelvane::web {
namespace {

using Clock = InputQueue::Clock;

class Queue : public MachineTest {
  protected:
    // A program's look at the mouse (or only at the keyboard): everything so far is seen.
    void program_reads(bool mouse = true) {
        m().session.programs[0].pid.store(getpid());
        m().session.programs[0].state.store(ProgramState::WaitingInput); // and waits again
        m().session.input_seen.store(m().session.input_seq.load());
        if (mouse) m().session.mouse_seen.store(m().session.input_seq.load());
    }
    static PageMessage point(PageMessage::Kind kind, int x, int y) {
        PageMessage p;
        p.kind = kind;
        p.x = x;
        p.y = y;
        return p;
    }
    static PageMessage key(std::uint16_t code) {
        PageMessage k;
        k.kind = PageMessage::Kind::Key;
        k.code = code;
        return k;
    }
    int keys_waiting() {
        const Keyboard& k = m().hardware.keyboard;
        return (k.tail + kKeyRingWords - k.head) % kKeyRingWords;
    }
    InputQueue queue;
    Clock::time_point now = Clock::now();
};

TEST_F(Queue, TenClicksInOneBunchReachTheProgramsOneLookAtATime) {
    for (int i = 0; i < 10; ++i) {
        queue.push(point(PageMessage::Kind::Press, 10 * i, 5));
        queue.push(point(PageMessage::Kind::Release, 10 * i, 5));
    }
    const MouseDriver& mouse = m().hardware.mouse;
    int presses = 0;
    for (int look = 0; look < 20; ++look) {
        EXPECT_EQ(queue.pump(m(), now).has_value(), look < 19) << "look " << look << ": the rest waits for a program";
        EXPECT_EQ(mouse.press[0].count + mouse.release[0].count, 1) << "look " << look << ": one change at a time";
        if (mouse.press[0].count == 1) {
            EXPECT_EQ(mouse.press[0].x, 10 * presses++);
        }
        // the program's query takes the counts, as the driver's function 5 and 6 do
        m().hardware.mouse.press[0].count = 0;
        m().hardware.mouse.release[0].count = 0;
        program_reads();
    }
    EXPECT_EQ(presses, 10);
    EXPECT_TRUE(queue.empty());
}

TEST_F(Queue, MovesWaitingBehindAClickCollapseToTheLast) {
    queue.push(point(PageMessage::Kind::Press, 100, 100));
    queue.pump(m(), now);
    for (int x = 101; x < 140; ++x)
        queue.push(point(PageMessage::Kind::Move, x, 100));
    queue.pump(m(), now);
    EXPECT_EQ(m().hardware.mouse.x, 100) << "nothing overtakes a press no program has read";
    program_reads();
    const std::uint32_t before = m().session.input_seq.load();
    EXPECT_FALSE(queue.pump(m(), now));
    EXPECT_EQ(m().hardware.mouse.x, 139);
    EXPECT_EQ(m().session.input_seq.load() - before, 1u) << "one move for the 39 that waited";
}

TEST_F(Queue, KeysWaitForAnyLookAndAProgramThatNeverLooksHoldsThemOnlyForTheLimit) {
    for (std::uint16_t code : {0x1E61, 0x3062, 0x2E63})
        queue.push(key(code));
    queue.pump(m(), now);
    EXPECT_EQ(keys_waiting(), 1);
    program_reads(false); // a keyboard peek is a look as good as any
    const auto later = queue.pump(m(), now);
    EXPECT_EQ(keys_waiting(), 2);
    ASSERT_TRUE(later);
    EXPECT_LE(*later - now, InputQueue::kLimit);
    EXPECT_FALSE(queue.pump(m(), now + InputQueue::kLimit)) << "nobody read the second: the third goes after the limit";
    EXPECT_EQ(keys_waiting(), 3);
    EXPECT_EQ(m().hardware.keyboard.ring[(m().hardware.keyboard.head + 2) % kKeyRingWords], 0x2E63) << "in order";
}

} // namespace
} // namespace zelvane::web
