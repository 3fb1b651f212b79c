// The sound card's two rings as the programs and the front share them: the FM port (one writer,
// the program that holds it; one reader, the front that plays) and the sample channel, the
// sound clock that stamps them, and the hand-over of the port when its holder ended unannounced.
#include "zelvane/machine.h"
#include "machine_shared.h"

#include <chrono>
#include <thread>
#include <unistd.h>

namespace zelvane {

namespace {

constexpr auto kFullRingNap = std::chrono::milliseconds(1);

// Ownership changes are rare and short; the same spin as the machine's input lock.
class CardLock {
  public:
    explicit CardLock(SoundCard& card) : lock_(card.lock) {
        for (int spins = 0; lock_.exchange(1, std::memory_order_acquire) != 0; ++spins)
            if (spins > 100) std::this_thread::yield();
    }
    ~CardLock() { lock_.store(0, std::memory_order_release); }
    CardLock(const CardLock&) = delete;
    CardLock& operator=(const CardLock&) = delete;

  private:
    std::atomic<std::uint32_t>& lock_;
};

std::uint64_t machine_clock_samples(const SoundCard& card) {
    const std::int64_t ns = steady_now_ns() - card.epoch_ns;
    return ns <= 0 ? 0 : static_cast<std::uint64_t>(static_cast<__int128>(ns) * kChipRate / 1'000'000'000);
}

bool taken_by_other(std::int32_t owner) {
    return owner != 0 && owner != getpid() && process_alive(owner);
}

void push_unchecked(FmPort& port, const FmWrite& write) {
    const std::uint64_t n = port.written.load(std::memory_order_relaxed);
    FmWrite stamped = write;
    const std::uint64_t last = port.last_at.load(std::memory_order_relaxed);
    if (stamped.at < last) stamped.at = last;
    port.ring[n % kFmRingWrites] = stamped;
    port.last_at.store(stamped.at, std::memory_order_relaxed);
    port.written.store(n + 1, std::memory_order_release);
}

void ring(SoundCard& card) {
    card.doorbell.fetch_add(1, std::memory_order_seq_cst);
    futex_wake_all(card.doorbell);
}

// A writer rings only while the player sleeps: the common case costs one load.
void ring_doorbell(SoundCard& card) {
    if (card.player_asleep.load(std::memory_order_seq_cst) == 0) return;
    ring(card);
}

} // namespace

void sound_ring_doorbell(Machine& m) {
    ring(m.hardware.sound);
}

std::int64_t steady_now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A player whose output runs: it keeps the clock and drains the rings.
static bool player_playing(Machine& m) {
    return m.hardware.sound.player_resting.load(std::memory_order_acquire) == 0 && sound_player_present(m);
}

bool sound_player_present(Machine& m) {
    const std::int32_t player = m.hardware.sound.player_pid.load(std::memory_order_acquire);
    return player != 0 && process_alive(player);
}

std::uint64_t sound_clock(Machine& m) {
    const std::uint64_t played = m.hardware.sound.clock.load(std::memory_order_acquire);
    if (player_playing(m)) return played;
    const std::uint64_t machine_clock = machine_clock_samples(m.hardware.sound);
    return machine_clock > played ? machine_clock : played;
}

void sound_player_attach(Machine& m) {
    // the clock goes on from where the machine's has come, never back
    m.hardware.sound.clock.store(sound_clock(m), std::memory_order_release);
    m.hardware.sound.player_resting.store(0, std::memory_order_release);
    m.hardware.sound.player_pid.store(getpid(), std::memory_order_release);
}

void sound_player_rest(Machine& m) {
    m.hardware.sound.player_resting.store(1, std::memory_order_release);
}

void sound_player_wake(Machine& m) {
    m.hardware.sound.clock.store(sound_clock(m), std::memory_order_release);
    m.hardware.sound.player_resting.store(0, std::memory_order_release);
}

void sound_player_detach(Machine& m) {
    std::int32_t me = getpid();
    m.hardware.sound.player_pid.compare_exchange_strong(me, 0);
}

bool sound_work_waiting(Machine& m) {
    const FmPort& port = m.hardware.sound.fm;
    return port.written.load(std::memory_order_seq_cst) != port.applied.load(std::memory_order_seq_cst) ||
           samples_unplayed(m) > 0;
}

bool sound_wait_for_work(Machine& m, int timeout_ms) {
    SoundCard& card = m.hardware.sound;
    const std::uint32_t seen = card.doorbell.load(std::memory_order_seq_cst);
    card.player_asleep.store(1, std::memory_order_seq_cst);
    // a writer that came before the flag was up is seen here; one after it rings
    if (!sound_work_waiting(m)) futex_wait(card.doorbell, seen, timeout_ms);
    card.player_asleep.store(0, std::memory_order_seq_cst);
    return sound_work_waiting(m);
}

std::optional<std::uint64_t> fm_release_if_gone(Machine& m) {
    FmPort& port = m.hardware.sound.fm;
    const std::int32_t owner = port.owner.load(std::memory_order_acquire);
    if (owner == 0 || process_alive(owner)) return std::nullopt;
    CardLock lock(m.hardware.sound);
    std::int32_t seen = owner;
    if (!port.owner.compare_exchange_strong(seen, 0)) return std::nullopt;
    return port.written.load(std::memory_order_acquire);
}

bool fm_claim(Machine& m) {
    FmPort& port = m.hardware.sound.fm;
    CardLock lock(m.hardware.sound);
    const std::int32_t owner = port.owner.load();
    if (owner == getpid()) return true;
    if (taken_by_other(owner)) return false;
    if (owner != 0) {
        // its holder ended without quitsound: whatever it left keyed on is keyed off first
        push_unchecked(port, {sound_clock(m), kFmKeysOff, 0});
    }
    port.next_due.store(kFmNothingDue);
    port.owner.store(getpid());
    return true;
}

void fm_release(Machine& m) {
    CardLock lock(m.hardware.sound);
    std::int32_t me = getpid();
    m.hardware.sound.fm.owner.compare_exchange_strong(me, 0);
}

bool fm_behind(Machine& m, std::uint64_t until) {
    const FmPort& port = m.hardware.sound.fm;
    const std::int32_t owner = port.owner.load(std::memory_order_acquire);
    return owner != 0 && port.next_due.load(std::memory_order_acquire) < until && process_alive(owner);
}

bool fm_owned(Machine& m) {
    return m.hardware.sound.fm.owner.load(std::memory_order_acquire) == getpid();
}

bool fm_push(Machine& m, const FmWrite& write) {
    FmPort& port = m.hardware.sound.fm;
    if (!fm_owned(m)) return false;
    while (port.written.load(std::memory_order_relaxed) - port.applied.load(std::memory_order_acquire) >=
               kFmRingWrites &&
           player_playing(m) && m.hardware.power.load() != 0)
        std::this_thread::sleep_for(kFullRingNap);
    push_unchecked(port, write);
    ring_doorbell(m.hardware.sound);
    return true;
}

bool samples_claim(Machine& m, std::uint32_t rate) {
    SampleChannel& channel = m.hardware.sound.samples;
    CardLock lock(m.hardware.sound);
    const std::int32_t owner = channel.owner.load();
    if (owner != getpid() && taken_by_other(owner)) return false;
    // a sound cut off by its program's end is not played on into the next one
    channel.played.store(channel.written.load());
    channel.rate.store(rate);
    channel.owner.store(getpid());
    return true;
}

void samples_release(Machine& m) {
    CardLock lock(m.hardware.sound);
    std::int32_t me = getpid();
    m.hardware.sound.samples.owner.compare_exchange_strong(me, 0);
}

std::size_t samples_push(Machine& m, const std::int16_t* frames, std::size_t count) {
    SampleChannel& channel = m.hardware.sound.samples;
    const std::uint64_t written = channel.written.load(std::memory_order_relaxed);
    const std::uint64_t room = kSampleRingFrames - (written - channel.played.load(std::memory_order_acquire));
    const std::size_t n = count < room ? count : static_cast<std::size_t>(room);
    for (std::size_t i = 0; i < n; ++i)
        channel.ring[(written + i) % kSampleRingFrames] = frames[i];
    channel.written.store(written + n, std::memory_order_release);
    if (n > 0) ring_doorbell(m.hardware.sound);
    return n;
}

std::uint64_t samples_unplayed(Machine& m) {
    const SampleChannel& channel = m.hardware.sound.samples;
    return channel.written.load(std::memory_order_acquire) - channel.played.load(std::memory_order_acquire);
}

} // namespace zelvane
