// How a front plays the machine's sound card.  CardPlayer is the card's renderer (or any other
// source of the card's blocks, such as the relay that hands the writes to a browser's chip) with
// the rule every output keeps: once the card has rested a second (the release tails are over) and
// nothing waits to be played, the output may stop; the player then leaves the clock to the machine
// and sleeps on the card's doorbell until a program writes or a sample comes, so a silent session
// costs nothing.  PacedPlayer runs a CardPlayer on a thread of its own, a block at a time as real
// time reaches each block, for outputs that take what they are given (a file, a browser).
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "card_relay.h"
#include "sound_renderer.h"
#include "zelvane/machine.h"

namespace zelvane::fronts {

class CardPlayer {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kRestBeforeSleep = std::chrono::seconds(1);
    static constexpr int rate = audio::SoundRenderer::rate;

    // Becomes the machine's player, rendering the chip here.
    explicit CardPlayer(Machine& machine);
    // Plays the card through a source of the caller's, which outlives the player.
    CardPlayer(Machine& machine, audio::CardSource& source);
    CardPlayer(const CardPlayer&) = delete;
    CardPlayer& operator=(const CardPlayer&) = delete;

    // The next stereo.size() / 2 frames, interleaved left and right (the player's own renderer).
    void render(std::span<std::int16_t> stereo) { renderer_->render(stereo); }
    // Looks at the card at `now`: true once it has rested kRestBeforeSleep and nothing waits.
    bool rested_long_enough(Clock::time_point now);
    // With the output stopped: sleeps until there is something to play (true) or stop() (false).
    // Either way the renderer has the clock again when it returns.
    bool sleep_until_work();
    // Ends a sleep at once; every later sleep returns false at once.
    void stop();
    bool stopped() const { return stop_.load(); }

  private:
    Machine& machine_;
    std::unique_ptr<audio::SoundRenderer> renderer_;
    audio::CardSource& source_;
    Clock::time_point rested_since_ = Clock::now();
    std::atomic<bool> stop_{false};
};

class PacedPlayer {
  public:
    enum class Kind {
        // Stops while the card rests; a thread kept from running for long drops what it missed
        // rather than pouring it out at once.
        Loudspeaker,
        // Keeps every frame, silence included, waits for a holder of the port that falls behind
        // (so that every write lands at its stamp however the programs were scheduled), and renders
        // up to the moment it is stopped.
        Recording,
    };
    using Sink = std::function<void(std::span<const std::int16_t> stereo)>;
    using RelaySink = std::function<void(const audio::CardRelay::Block& block)>;

    // sink() runs on the player's thread with each block of `block_frames` stereo frames; a block
    // is made once real time reaches its start, as a device's buffer is filled before it is heard.
    PacedPlayer(Machine& machine, Kind kind, std::size_t block_frames, Sink sink);
    // The card handed on rather than rendered: sink() takes each block's writes and samples.
    PacedPlayer(Machine& machine, Kind kind, std::size_t block_frames, RelaySink sink);
    ~PacedPlayer(); // stops the thread (a recording renders up to now first)
    PacedPlayer(const PacedPlayer&) = delete;
    PacedPlayer& operator=(const PacedPlayer&) = delete;

    // The relay's next block begins with the chip's whole state (a relaying player only).
    void restate() {
        if (relay_) relay_->restate();
    }

  private:
    void run();
    void catch_up();
    void wait_for_latecomers();

    // Makes the next block of block_frames_ and hands it on.
    void play_block();

    Machine& machine_;
    const Kind kind_;
    const std::size_t block_frames_;
    std::unique_ptr<audio::CardRelay> relay_; // a relaying player's source
    CardPlayer player_;
    Sink sink_;
    RelaySink relay_sink_;
    std::vector<std::int16_t> block_;
    audio::CardRelay::Block relayed_;
    CardPlayer::Clock::time_point started_ = CardPlayer::Clock::now();
    std::uint64_t rendered_ = 0; // frames since started_
    std::thread thread_;
};

} // namespace zelvane::fronts
