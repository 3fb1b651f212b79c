// The machine's FM port seen as a chip by the sequencer: each write goes into the port's ring
// stamped with the chip sample at which the song makes it; time passes without any samples made
// here (the front that plays the card makes them).
#pragma once

#include "opl_chip.h"

#include <zelvane/machine.h>

#include <cstdint>

namespace zelvane::audio {

class FmPortChip final : public OplChip {
  public:
    FmPortChip(Machine& machine, std::uint64_t at) : machine_(machine), at_(at) {}

    void write(std::uint16_t reg, std::uint8_t value) override { fm_push(machine_, {at_, reg, value}); }
    void generate(std::span<std::int16_t> stereo) override;
    void reset() override { fm_push(machine_, {at_, kFmResetChip, 0}); }
    void pass(std::int64_t frames) override { at_ += std::uint64_t(frames); }

    // The chip sample the next write is stamped with.
    std::uint64_t at() const { return at_; }

  private:
    Machine& machine_;
    std::uint64_t at_;
};

} // namespace zelvane::audio
