// The card's players.
#include "zelvane/card_player.h"

#include "zelvane/sound_card.h"

namespace zelvane::fronts {
namespace {

using Clock = CardPlayer::Clock;
// One round of the sleep in sleep_until_work(); a round that finds no work just looks at stop_
// again and waits on.
constexpr int kAsleepLookMs = 1000;
// A loudspeaker more than this far behind real time starts afresh from now.
constexpr std::uint64_t kMostBehindFrames = kChipRate / 5;
// A program that holds the FM port but has not yet written what falls into the next block (a busy
// machine kept its thread from running) is waited for this long at most.
constexpr auto kLatecomerWait = std::chrono::milliseconds(250);

} // namespace

// source_ is bound to *renderer_, so renderer_ has to stay declared before it in the class.
CardPlayer::CardPlayer(Machine& machine)
    : machine_(machine), renderer_(std::make_unique<audio::SoundRenderer>(machine)), source_(*renderer_) {}

// renderer_ stays null here, so render() must not be called on a player built this way.
CardPlayer::CardPlayer(Machine& machine, audio::CardSource& source) : machine_(machine), source_(source) {}

// Every busy look moves rested_since_ up to now, so the difference is zero and the answer false.
// Only looks that find the card at rest let the second build up, which is why run() asks after
// each catch-up.
bool CardPlayer::rested_long_enough(Clock::time_point now) {
    if (!source_.resting() || sound_work_waiting(machine_)) rested_since_ = now;
    return now - rested_since_ >= kRestBeforeSleep;
}

bool CardPlayer::sleep_until_work() {
    source_.suspend();
    while (!stop_ && !sound_wait_for_work(machine_, kAsleepLookMs)) {
    }
    source_.resume();
    // Starts the rest afresh, or the time slept would count and the next quiet look could send the
    // player straight back to sleep.
    rested_since_ = Clock::now();
    return !stop_;
}

void CardPlayer::stop() {
    // Set before the bell rings, so that a sleeper woken by it finds the flag and leaves its loop.
    stop_ = true;
    sound_ring_doorbell(machine_);
}

// thread_ is declared last in the class, so run() starts only when all the members it uses are
// built.
PacedPlayer::PacedPlayer(Machine& machine, Kind kind, std::size_t block_frames, Sink sink)
    : machine_(machine), kind_(kind), block_frames_(block_frames), player_(machine), sink_(std::move(sink)),
      block_(2 * block_frames), thread_([this] { run(); }) {}

PacedPlayer::PacedPlayer(Machine& machine, Kind kind, std::size_t block_frames, RelaySink sink)
    : machine_(machine), kind_(kind), block_frames_(block_frames), relay_(std::make_unique<audio::CardRelay>(machine)),
      player_(machine, *relay_), relay_sink_(std::move(sink)), thread_([this] { run(); }) {}

PacedPlayer::~PacedPlayer() {
    player_.stop();
    thread_.join();
}

void PacedPlayer::run() {
    while (!player_.stopped()) {
        // Reckoned from started_ and the total of frames, not from the last wake, so late wakes
        // don't add up.
        const auto next = started_ + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(double(rendered_) / CardPlayer::rate));
        std::this_thread::sleep_until(next);
        catch_up();
        if (kind_ == Kind::Loudspeaker && player_.rested_long_enough(Clock::now())) {
            player_.sleep_until_work();
            // The time asleep must not count as frames due, so the reckoning begins again at zero.
            started_ = Clock::now();
            rendered_ = 0;
        }
    }
    if (kind_ == Kind::Recording) catch_up();
}

// Every block whose start real time has reached.
void PacedPlayer::catch_up() {
    const auto now = Clock::now();
    auto due = static_cast<std::uint64_t>(std::chrono::duration<double>(now - started_).count() * CardPlayer::rate);
    if (kind_ == Kind::Loudspeaker && due > rendered_ + kMostBehindFrames) {
        started_ = now;
        rendered_ = 0;
        due = 0;
    }
    // With blocks of 512 and 1000 frames due, the blocks starting at 0 and 512 are played and
    // rendered_ ends at 1024. After a fresh start due is 0, so exactly one block is played.
    while (rendered_ <= due) {
        if (kind_ == Kind::Recording) wait_for_latecomers();
        play_block();
        rendered_ += block_frames_;
    }
}

void PacedPlayer::play_block() {
    if (relay_) {
        relay_->next(relayed_, std::uint32_t(block_frames_));
        relay_sink_(relayed_);
    } else {
        player_.render(block_);
        sink_(block_);
    }
}

void PacedPlayer::wait_for_latecomers() {
    const std::uint64_t block_end = machine_.hardware.sound.clock.load() + block_frames_;
    // Once the player is stopped this gives up at once, so a recording's last catch-up doesn't
    // linger here.
    for (const auto give_up = Clock::now() + kLatecomerWait;
         fm_behind(machine_, block_end) && Clock::now() < give_up && !player_.stopped();)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace zelvane::fronts
