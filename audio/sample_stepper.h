// The sample channel read at the chip's rate: its frames stepped from their own rate by linear
// interpolation, each handed to put(frame, value) for the player to mix or pass on.
#pragma once

#include <zelvane/sound_card.h>

#include <cstddef>
#include <cstdint>

namespace zelvane::audio {

class SampleStepper {
  public:
    // Up to `frames` frames of the chip's; false when the channel had nothing to play.
    template <class Put> bool step(SampleChannel& channel, std::size_t frames, Put&& put) {
        std::uint64_t played = channel.played.load(std::memory_order_relaxed);
        const std::uint64_t written = channel.written.load(std::memory_order_acquire);
        if (played >= written) {
            phase_ = 0.0;
            return false;
        }
        const double step = double(channel.rate.load(std::memory_order_relaxed)) / kChipRate;
        for (std::size_t f = 0; f < frames && played < written; ++f) {
            const int a = channel.ring[played % kSampleRingFrames];
            const int b = played + 1 < written ? channel.ring[(played + 1) % kSampleRingFrames] : a;
            put(f, a + int((b - a) * phase_));
            phase_ += step;
            while (phase_ >= 1.0 && played < written) {
                phase_ -= 1.0;
                ++played;
            }
        }
        channel.played.store(played, std::memory_order_release);
        return true;
    }

  private:
    double phase_ = 0.0; // between two frames of the channel
};

} // namespace zelvane::audio
