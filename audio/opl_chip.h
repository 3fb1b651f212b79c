// The FM chip as the sequencer drives it: writes to its registers (0x000-0x0FF the first
// register set, 0x100-0x1FF the OPL3's second one) and stereo samples made on demand, so that
// every write lands between two known samples.
#pragma once

#include <cstdint>
#include <span>

namespace zelvane::audio {

class OplChip {
  public:
    virtual ~OplChip() = default;
    virtual void write(std::uint16_t reg, std::uint8_t value) = 0;
    // Fills interleaved left/right samples: stereo.size() / 2 frames.
    virtual void generate(std::span<std::int16_t> stereo) = 0;
    // Every register back to its power-on value.
    virtual void reset() = 0;
    // Time moves on by `frames` frames with no samples wanted (a chip that keeps time itself).
    virtual void pass(std::int64_t frames) { (void)frames; }
};

// A chip that is never heard: writes go nowhere and every sample is zero (no audio device).
class SilentChip final : public OplChip {
  public:
    void write(std::uint16_t, std::uint8_t) override {}
    void generate(std::span<std::int16_t> stereo) override;
    void reset() override {}
};

} // namespace zelvane::audio
