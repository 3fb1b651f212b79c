// The FM port's stamping without a machine: the sequencer's writes kept in order with the chip
// sample they belong to, until a renderer reaches them.  zelvane-song2wav and the music benchmark
// play songs through it exactly as a session's card plays them.
#pragma once

#include "opl_chip.h"

#include <zelvane/sound_card.h>

#include <deque>

namespace zelvane::audio {

class StampingChip final : public OplChip {
  public:
    void write(std::uint16_t reg, std::uint8_t value) override { writes_.push_back({at_, reg, value}); }
    void generate(std::span<std::int16_t> stereo) override { pass(std::int64_t(stereo.size() / 2)); }
    void reset() override { writes_.push_back({at_, kFmResetChip, 0}); }
    void pass(std::int64_t frames) override { at_ += std::uint64_t(frames); }

    // The renderer's queue.
    const FmWrite* front() const { return writes_.empty() ? nullptr : &writes_.front(); }
    void pop() { writes_.pop_front(); }

  private:
    std::deque<FmWrite> writes_;
    std::uint64_t at_ = 0;
};

} // namespace zelvane::audio
