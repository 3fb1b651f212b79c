// The machine's sound card: an OPL3 FM chip behind a port of register writes and a channel of
// PCM samples mixed over it.  As on the PC, the card belongs to the machine: programs only write
// to it, and the front of the session (the window, or the test driver when it records) plays it,
// advancing the sound clock as it goes.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace zelvane {

struct Machine;

// The chip's own sample rate: every stamp and the sound clock count these.
inline constexpr int kChipRate = 49716;
inline constexpr std::size_t kFmRingWrites = 8192;
inline constexpr std::size_t kSampleRingFrames = 1 << 16;

// Registers 0x000-0x0FF are the first register set, 0x100-0x1FF the second; two more words are
// orders to the card rather than to the chip, kept in the ring so that they land in their turn.
inline constexpr std::uint16_t kFmResetChip = 0x200; // every register to its power-on value
inline constexpr std::uint16_t kFmKeysOff = 0x201;   // every voice and drum keyed off, tails ring on

struct FmWrite {
    std::uint64_t at; // the chip sample before which it lands
    std::uint16_t reg;
    std::uint8_t value;
};

// One writer (the program that holds the port) and one reader (the front).  Stamps never go
// backwards.  Without a front nobody reads: the writer then laps the ring freely.
struct FmPort {
    std::atomic<std::int32_t> owner;    // pid of the program between initsound and quitsound; 0 none
    std::atomic<std::uint64_t> written; // writes pushed so far
    std::atomic<std::uint64_t> applied; // writes the chip has taken
    std::atomic<std::uint64_t> last_at; // the newest stamp pushed
    // The stamp of the holder's next write not yet pushed (its song's next event); all ones when
    // none is planned.  A recording waits for a holder that falls behind it; a loudspeaker cannot.
    std::atomic<std::uint64_t> next_due;
    std::array<FmWrite, kFmRingWrites> ring;
};

// Mono 16-bit frames at `rate`, one sound at a time (the sound-effect program's).
struct SampleChannel {
    std::atomic<std::int32_t> owner;
    std::atomic<std::uint32_t> rate;
    std::atomic<std::uint64_t> written; // frames pushed so far
    std::atomic<std::uint64_t> played;  // frames mixed into the output
    std::array<std::int16_t, kSampleRingFrames> ring;
};

struct SoundCard {
    std::atomic<std::int32_t> player_pid;      // the front that plays the card; 0: the clock follows the machine's
    std::atomic<std::uint64_t> clock;          // chip samples played
    std::atomic<std::uint32_t> lock;           // ownership changes of the port and the channel
    std::atomic<std::uint32_t> doorbell;       // futex word: rung by writers while the player sleeps
    std::atomic<std::uint32_t> player_asleep;  // 1 while the player waits for a write or a sample
    std::atomic<std::uint32_t> player_resting; // 1 while its output is off: the machine's clock runs
    std::int64_t epoch_ns;                     // the machine clock (steady) when the machine was made
    FmPort fm;
    SampleChannel samples;
};

// The sound clock: the player's when one plays the card, else the machine's clock in chip samples.
std::uint64_t sound_clock(Machine& m);
bool sound_player_present(Machine& m);

// The FM port, the writer's side.  fm_claim takes the port for this process (from nobody, or from
// a program that ended without giving it back, whose voices are then keyed off); false when a
// living program holds it.
bool fm_claim(Machine& m);
void fm_release(Machine& m);
bool fm_owned(Machine& m);
// Pushes one write (stamps are raised to the newest so far); with a player present it waits while
// the ring is full.  False when the port is not ours.
bool fm_push(Machine& m, const FmWrite& write);
inline constexpr std::uint64_t kFmNothingDue = ~std::uint64_t(0);
// The player's side: true while a living holder still owes writes stamped before `until`.
bool fm_behind(Machine& m, std::uint64_t until);

// The sample channel, the writer's side: claim it, set the rate, push frames (as many as fit;
// returns how many), and see how many are still to be played.
bool samples_claim(Machine& m, std::uint32_t rate);
void samples_release(Machine& m);
std::size_t samples_push(Machine& m, const std::int16_t* frames, std::size_t count);
std::uint64_t samples_unplayed(Machine& m);

// The player's side: registers this process as the one that plays the card, from the clock now.
void sound_player_attach(Machine& m);
void sound_player_detach(Machine& m);
// A player whose output is off while the card rests stays the player (a sound effect waits for it
// to play its samples) but leaves the time to the machine's clock until it wakes.
void sound_player_rest(Machine& m);
void sound_player_wake(Machine& m);
// A player that has paused its output while the card rests sleeps here until a write or a sample
// comes (true) or timeout_ms pass (false).
bool sound_wait_for_work(Machine& m, int timeout_ms);
bool sound_work_waiting(Machine& m);
// Ends that sleep at once, whether or not the player has gone to sleep yet (a sleep that starts
// after the ring sees it too): how a front stops its own player.
void sound_ring_doorbell(Machine& m);
// When the port's holder has ended without giving it back (killed, crashed), frees the port and
// returns how many writes had been pushed by then: the player keys off what they left sounding.
std::optional<std::uint64_t> fm_release_if_gone(Machine& m);

} // namespace zelvane
