// The machine's sound card read for a chip that runs elsewhere (a browser page's): each block
// hands on the FM port's writes that land in it, each with the frame before which it lands, and
// the sample channel stepped to the chip's rate, then moves the sound clock on, as SoundRenderer
// does with the chip here.  A chip that takes the blocks one after another from its power-on
// state makes the samples the window makes of the same writes.
#pragma once

#include "card_source.h"

#include <zelvane/machine.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zelvane::audio {

class SampleStepper;

class CardRelay final : public CardSource {
  public:
    struct Write {
        std::uint32_t offset; // frames from the block's start: it lands before that frame
        std::uint16_t reg;    // a register, or one of the card's orders (kFmResetChip, kFmKeysOff)
        std::uint8_t value;
    };
    struct Block {
        std::uint64_t from = 0; // the sound clock at the block's first frame
        std::uint32_t frames = 0;
        std::vector<Write> writes; // in the order they land
        // The sample channel, mono at the chip's rate: `frames` of them, or none while it is silent.
        std::vector<std::int16_t> samples;
    };

    // Becomes the machine's player, its clock going on from the machine's.
    explicit CardRelay(Machine& machine);
    ~CardRelay() override; // gives the clock back to the machine
    CardRelay(const CardRelay&) = delete;
    CardRelay& operator=(const CardRelay&) = delete;

    // The next `frames` frames; advances the sound clock.
    void next(Block& block, std::uint32_t frames);
    // The next block begins with the chip's whole state (the card reset, then every register as
    // the writes handed on so far leave it), for a chip that missed blocks.  From any thread.
    void restate() { restate_ = true; }

    // True while no key is down and no sample waits: what is left to hear is the release of the
    // last notes, which the chip elsewhere plays on by itself.
    bool resting() const override { return resting_.load(); }
    void suspend() override;
    void resume() override;

  private:
    void hand_on(Block& block, std::uint32_t offset, std::uint16_t reg, std::uint8_t value);
    void hand_on_state(Block& block);

    Machine& machine_;
    std::unique_ptr<SampleStepper> samples_;
    std::array<std::uint8_t, 0x200> registers_{}; // the chip's registers as the writes leave them
    std::optional<std::uint64_t> keys_off_after_; // a holder that ended unannounced: its last write
    std::atomic<bool> restate_{false};
    std::atomic<bool> resting_{true};
};

} // namespace zelvane::audio
