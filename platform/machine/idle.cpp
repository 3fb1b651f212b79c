// How a polling program waits without burning a core: a poll that sees neither new input nor
// new drawing since the previous one counts as idle.  After a short run of them, idle polls are
// paced to a fixed rate, as on a machine of fixed speed: the program runs a handful of polls at
// full speed and then naps on the machine's futex until its share of time has passed or input
// arrives.  Loops that count passes (a text cursor's blink) therefore keep a steady, human pace
// while the program uses next to nothing of a processor.
#include "zelvane/machine.h"
#include "machine_shared.h"
#include "process.h"

#include <chrono>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelvane {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kIdleRunBeforePacing = 8; // idle polls at full speed before pacing starts
constexpr auto kIdlePollShare = 2500us; // each paced idle poll's share of time: 400 a second
constexpr auto kNapAtLeast = 15ms;      // nap once this much time is owed

std::uint32_t* futex_word(std::atomic<std::uint32_t>& word) {
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
    static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
    return reinterpret_cast<std::uint32_t*>(&word);
}

void raise_seen(std::atomic<std::uint32_t>& seen, std::uint32_t seq) {
    // sequence numbers wrap; "newer" is a positive signed difference
    std::uint32_t old = seen.load();
    while (static_cast<std::int32_t>(seq - old) > 0 && !seen.compare_exchange_weak(old, seq)) {
    }
}

} // namespace

void futex_wait(std::atomic<std::uint32_t>& word, std::uint32_t expected, int timeout_ms) {
    timespec timeout{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
    syscall(SYS_futex, futex_word(word), FUTEX_WAIT, expected, timeout_ms < 0 ? nullptr : &timeout, nullptr, 0);
}

void futex_wake_all(std::atomic<std::uint32_t>& word) {
    syscall(SYS_futex, futex_word(word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void wake_display(Machine& m) {
    if (m.session.display_waiting.load() != 0) futex_wake_all(m.hardware.video.generation);
}

std::uint32_t wait_video_change(Machine& m, std::uint32_t seen, int timeout_ms) {
    // a count, not a flag: a front may watch with several watchers (a learner's page and the
    // teacher's view of it), and one that wakes must not unmark another that still sleeps
    m.session.display_waiting.fetch_add(1);
    const std::uint32_t now = m.hardware.video.generation.load();
    if (now == seen) futex_wait(m.hardware.video.generation, seen, timeout_ms);
    m.session.display_waiting.fetch_sub(1);
    return m.hardware.video.generation.load();
}

std::uint32_t input_poll() {
    Machine& m = machine();
    ProcessContext::Pacing& p = process().pacing;
    check_power();
    release_picture(m); // what the program drew before it looks for input is its screen
    std::uint32_t seq = m.session.input_seq.load(std::memory_order_acquire);
    std::uint32_t generation = m.hardware.video.generation.load(std::memory_order_acquire);
    if (seq == p.last_input_seq && generation == p.last_generation && ++p.idle_run >= kIdleRunBeforePacing) {
        const auto now = Clock::now();
        if (p.paced_until < now) p.paced_until = now; // time spent busy is not owed back
        p.paced_until += kIdlePollShare;
        if (p.paced_until - now >= kNapAtLeast) {
            set_program_state(ProgramState::WaitingInput);
            const auto nap = std::chrono::duration_cast<std::chrono::milliseconds>(p.paced_until - now);
            futex_wait(m.session.input_seq, seq, static_cast<int>(nap.count()));
            check_power();
            seq = m.session.input_seq.load(std::memory_order_acquire);
        }
    }
    if (seq != p.last_input_seq || generation != p.last_generation) {
        p.idle_run = 0;
        p.paced_until = Clock::now();
        set_program_state(ProgramState::Running);
    }
    p.last_input_seq = seq;
    p.last_generation = generation;
    return seq;
}

void input_read(PollKind kind, std::uint32_t seq) {
    // after the state was read and after the state became Running: whoever sees the input as
    // seen also sees us busy with it, and cannot change the state before we have read it
    Machine& m = machine();
    raise_seen(m.session.input_seen, seq);
    if (kind == PollKind::Mouse) raise_seen(m.session.mouse_seen, seq);
}

void wait_for_input(std::uint32_t seen_seq, int timeout_ms) {
    Machine& m = machine();
    check_power();
    release_picture(m);
    if (m.session.input_seq.load(std::memory_order_acquire) == seen_seq) {
        set_program_state(ProgramState::WaitingInput);
        futex_wait(m.session.input_seq, seen_seq, timeout_ms);
        check_power();
    }
}

void program_busy() {
    ProcessContext::Pacing& p = process().pacing;
    p.idle_run = 0;
    p.paced_until = Clock::now();
    set_program_state(ProgramState::Running);
}

} // namespace zelvane
