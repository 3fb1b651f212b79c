// The page's chip: the window's FM renderer (libadplug's Nuked OPL3 behind the card's own chip
// code) built for WebAssembly and run by the page's AudioWorklet.  The worklet queues each
// block's writes stamped with the chip frame before which they land and asks for frames; what
// comes out is what the window's renderer makes of the same writes, sample for sample.
#include "fm_renderer.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <span>

namespace {

using zelvane::FmWrite;
using zelvane::audio::FmRenderer;

// The most frames one call renders.
constexpr std::size_t kMostFrames = 4096;

struct Queue {
    std::deque<FmWrite> writes;
    const FmWrite* front() const { return writes.empty() ? nullptr : &writes.front(); }
    void pop() { writes.pop_front(); }
};

std::unique_ptr<FmRenderer> chip;
Queue queue;
std::int16_t out[2 * kMostFrames];

} // namespace

// Stamps are the page's own count of chip frames; a double holds them exactly for centuries.
extern "C" {

// A new chip at its power-on state, nothing queued.
__attribute__((export_name("chip_reset"))) void chip_reset() {
    chip = std::make_unique<FmRenderer>();
    queue.writes.clear();
}

// A write (or one of the card's orders) that lands before frame `at`.
__attribute__((export_name("chip_write"))) void chip_write(double at, int reg, int value) {
    queue.writes.push_back(
        {static_cast<std::uint64_t>(at), static_cast<std::uint16_t>(reg), static_cast<std::uint8_t>(value)});
}

// Frames [from, from + frames) as interleaved left and right, every queued write landing in its
// turn; null when asked for more than a call makes.
__attribute__((export_name("chip_render"))) const std::int16_t* chip_render(double from, int frames) {
    if (!chip || frames < 0 || static_cast<std::size_t>(frames) > kMostFrames) return nullptr;
    chip->render(std::span(out, 2 * static_cast<std::size_t>(frames)), static_cast<std::uint64_t>(from), queue);
    return out;
}

__attribute__((export_name("chip_most_frames"))) int chip_most_frames() {
    return static_cast<int>(kMostFrames);
}

// Whether a voice is keyed on: with none, what is left is the release, which needs no writes.
__attribute__((export_name("chip_keys_down"))) int chip_keys_down() {
    return chip && chip->keys_down() ? 1 : 0;
}

__attribute__((export_name("chip_dormant"))) int chip_dormant() {
    return !chip || chip->dormant() ? 1 : 0;
}
}
