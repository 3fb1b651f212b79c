// The FM card: libadplug's emulation of the OPL3 (Nuked OPL3), best at the chip's own rate.
// A chip with no key down whose output has stayed inaudible for a while stops being emulated
// until the next register write, so an idle card costs nothing.  It comes to rest at the same
// sample however its output is cut into blocks, so two renderings of the same writes agree.
#pragma once

#include "opl_chip.h"
#include "opl_registers.h"

#include <memory>

class CNemuopl;

namespace zelvane::audio {

class NukedChip final : public OplChip {
  public:
    explicit NukedChip(int sample_rate);
    ~NukedChip() override;
    NukedChip(const NukedChip&) = delete;
    NukedChip& operator=(const NukedChip&) = delete;

    void write(std::uint16_t reg, std::uint8_t value) override;
    void generate(std::span<std::int16_t> stereo) override;
    void reset() override;
    // Every voice and the rhythm section's drums keyed off, pitches kept: their release rings on.
    void keys_off();

    // True while the emulation is skipped because nothing can be heard.
    bool dormant() const { return dormant_; }
    // True while a voice or a drum is keyed on.
    bool keys_down() const { return any_key_down(registers_); }

  private:
    std::unique_ptr<CNemuopl> opl_;
    OplRegisters registers_{};
    long silent_frames_ = 0;
    bool dormant_ = true;
};

} // namespace zelvane::audio
