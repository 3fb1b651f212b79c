// How a polling program waits without burning a core: a poll that sees neither new input nor
// new drawing since the previous one counts as idle, and after a short run of them the program
// sleeps on the machine's futex until input arrives or a few milliseconds pass.  Loops that
// count passes (a text cursor's blink) therefore keep a steady, human pace.
#include "zelvane/machine.h"
#include "session.h"

#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelvane {

namespace {

constexpr int kIdleRunBeforeSleep = 8; // polls that saw nothing before the first sleep
constexpr int kIdleSleepMs = 3;        // each idle poll after that sleeps this long at most

std::uint32_t last_input_seq = 0;
std::uint32_t last_generation = 0;
int idle_run = 0;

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
    syscall(SYS_futex, futex_word(word), FUTEX_WAIT, expected, timeout_ms < 0 ? nullptr : &timeout,
            nullptr, 0);
}

void futex_wake_all(std::atomic<std::uint32_t>& word) {
    syscall(SYS_futex, futex_word(word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void wake_display(Machine& m) {
    if (m.display_waiting.exchange(0) != 0) futex_wake_all(m.video.generation);
}

std::uint32_t wait_video_change(Machine& m, std::uint32_t seen, int timeout_ms) {
    m.display_waiting.store(1);
    const std::uint32_t now = m.video.generation.load();
    if (now == seen) futex_wait(m.video.generation, seen, timeout_ms);
    m.display_waiting.store(0);
    return m.video.generation.load();
}

void input_poll(PollKind kind) {
    Machine& m = machine();
    check_power();
    std::uint32_t seq = m.input_seq.load(std::memory_order_acquire);
    std::uint32_t generation = m.video.generation.load(std::memory_order_acquire);
    if (seq == last_input_seq && generation == last_generation && ++idle_run >= kIdleRunBeforeSleep) {
        set_program_state(ProgramState::WaitingInput);
        futex_wait(m.input_seq, seq, kIdleSleepMs);
        check_power();
        seq = m.input_seq.load(std::memory_order_acquire);
    }
    if (seq != last_input_seq || generation != last_generation) {
        idle_run = 0;
        set_program_state(ProgramState::Running);
    }
    last_input_seq = seq;
    last_generation = generation;
    // published after the state: whoever sees the new input as seen also sees us busy with it
    raise_seen(m.input_seen, seq);
    if (kind == PollKind::Mouse) raise_seen(m.mouse_seen, seq);
}

void wait_for_input(std::uint32_t seen_seq, int timeout_ms) {
    Machine& m = machine();
    check_power();
    if (m.input_seq.load(std::memory_order_acquire) == seen_seq) {
        set_program_state(ProgramState::WaitingInput);
        futex_wait(m.input_seq, seen_seq, timeout_ms);
        check_power();
    }
}

void program_busy() {
    idle_run = 0;
    set_program_state(ProgramState::Running);
}

} // namespace zelvane
