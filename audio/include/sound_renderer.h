// The machine's sound card played: the FM port's writes rendered on the emulated OPL3 at the
// chip's own rate (49,716 Hz) with the sample channel mixed over them, in blocks of the size the
// caller's output asks for.  Whoever plays the card (the window, the test driver's recording,
// a browser front) makes one of these; while it lives the machine's sound clock is the number of
// samples it has rendered, and the programs' writes and sounds are timed against it.
#pragma once

#include "card_source.h"

#include <zelvane/machine.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace zelvane::audio {

class FmRenderer;
class SampleStepper;

class SoundRenderer final : public CardSource {
  public:
    static constexpr int rate = kChipRate;

    // Becomes the machine's player, its clock going on from the machine's.
    explicit SoundRenderer(Machine& machine);
    ~SoundRenderer() override; // gives the clock back to the machine
    SoundRenderer(const SoundRenderer&) = delete;
    SoundRenderer& operator=(const SoundRenderer&) = delete;

    // The next stereo.size() / 2 frames, interleaved left and right; advances the sound clock.
    void render(std::span<std::int16_t> stereo);
    // True while the chip rests and no sample waits: the block just rendered was silence.
    bool resting() const override { return resting_.load(); }
    void suspend() override;
    void resume() override;

  private:
    void mix_samples(std::span<std::int16_t> stereo);

    Machine& machine_;
    std::unique_ptr<FmRenderer> fm_;
    std::unique_ptr<SampleStepper> samples_;
    std::optional<std::uint64_t> keys_off_after_; // a holder that ended unannounced: its last write
    std::atomic<bool> resting_{true};
};

} // namespace zelvane::audio
