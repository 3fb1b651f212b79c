// The chip as the card's player runs it: writes stamped with the chip sample before which they
// land, rendered at the chip's own rate.  The window, the test driver's recording and
// zelvane-song2wav all make their sound here, so the same writes give the same samples.
#pragma once

#include "nuked_chip.h"

#include <zelvane/sound_card.h>

#include <cstdint>
#include <span>

namespace zelvane::audio {

class FmRenderer {
  public:
    FmRenderer() : chip_(kChipRate) {}

    // A register write or one of the card's orders (reset, keys off), at once.
    void apply(std::uint16_t reg, std::uint8_t value);
    bool dormant() const { return chip_.dormant(); }
    bool keys_down() const { return chip_.keys_down(); }

    // Frames [from, from + stereo.size() / 2) of the chip's output, each write of `queue` applied
    // before the sample of its stamp (late ones at once). Queue: const FmWrite* front(); void pop().
    template <typename Queue> void render(std::span<std::int16_t> stereo, std::uint64_t from, Queue& queue) {
        std::uint64_t at = from;
        while (!stereo.empty()) {
            while (const FmWrite* w = queue.front()) {
                if (w->at > at) break;
                apply(w->reg, w->value);
                queue.pop();
            }
            std::size_t frames = stereo.size() / 2;
            if (const FmWrite* w = queue.front(); w && w->at < at + frames) frames = std::size_t(w->at - at);
            chip_.generate(stereo.first(2 * frames));
            stereo = stereo.subspan(2 * frames);
            at += frames;
        }
    }

  private:
    NukedChip chip_;
};

} // namespace zelvane::audio
