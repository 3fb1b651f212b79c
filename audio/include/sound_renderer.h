// The machine's sound card played: the FM port's writes rendered on the emulated OPL3 at the
// chip's own rate (49,716 Hz) with the sample channel mixed over them, in blocks of the size the
// caller's output asks for.  Whoever plays the card (the window, the test driver's recording,
// a browser front) makes one of these; while it lives the machine's sound clock is the number of
// samples it has rendered, and the programs' writes and sounds are timed against it.
#pragma once

#include <zelvane/machine.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace zelvane::audio {

class FmRenderer;

class SoundRenderer {
  public:
    static constexpr int rate = kChipRate;

    // Becomes the machine's player, its clock going on from the machine's.
    explicit SoundRenderer(Machine& machine);
    ~SoundRenderer(); // gives the clock back to the machine
    SoundRenderer(const SoundRenderer&) = delete;
    SoundRenderer& operator=(const SoundRenderer&) = delete;

    // The next stereo.size() / 2 frames, interleaved left and right; advances the sound clock.
    void render(std::span<std::int16_t> stereo);
    // True while the chip rests and no sample waits: the block just rendered was silence.
    bool resting() const { return resting_.load(); }
    // An output that stops while the card rests stays the card's player (a sound effect waits for
    // it to wake and play) but leaves the clock to the machine meanwhile, and takes it again (from
    // the machine's, never back) before it renders once more.
    void suspend();
    void resume();

  private:
    void mix_samples(std::span<std::int16_t> stereo);

    Machine& machine_;
    std::unique_ptr<FmRenderer> fm_;
    std::optional<std::uint64_t> keys_off_after_; // a holder that ended unannounced: its last write
    double sample_phase_ = 0.0;                   // between two frames of the sample channel
    std::atomic<bool> resting_{true};
};

} // namespace zelvane::audio
