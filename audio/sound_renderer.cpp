// Playing the card: the FM port read in stamp order, the sample channel stepped from its own rate
// to the chip's by linear interpolation and added with saturation, the clock moved on by a block.
#include "sound_renderer.h"

#include "fm_renderer.h"
#include "port_queue.h"
#include "sample_stepper.h"

#include <algorithm>

namespace zelvane::audio {
namespace {

std::int16_t saturate(int v) {
    return std::int16_t(std::clamp(v, -32768, 32767));
}

} // namespace

SoundRenderer::SoundRenderer(Machine& machine)
    : machine_(machine), fm_(std::make_unique<FmRenderer>()), samples_(std::make_unique<SampleStepper>()) {
    sound_player_attach(machine_);
}

SoundRenderer::~SoundRenderer() {
    sound_player_detach(machine_);
}

void SoundRenderer::suspend() {
    sound_player_rest(machine_);
}

void SoundRenderer::resume() {
    sound_player_wake(machine_);
}

void SoundRenderer::render(std::span<std::int16_t> stereo) {
    SoundCard& card = machine_.hardware.sound;
    if (auto last = fm_release_if_gone(machine_)) keys_off_after_ = last;
    const std::uint64_t from = card.clock.load(std::memory_order_relaxed);
    {
        PortQueue queue(card.fm);
        if (keys_off_after_ && queue.applied() >= *keys_off_after_) {
            fm_->apply(kFmKeysOff, 0);
            keys_off_after_.reset();
        }
        fm_->render(stereo, from, queue);
    }
    const bool chip_rests = fm_->dormant();
    mix_samples(stereo);
    resting_ = chip_rests && samples_unplayed(machine_) == 0;
    card.clock.store(from + stereo.size() / 2, std::memory_order_release);
}

void SoundRenderer::mix_samples(std::span<std::int16_t> stereo) {
    samples_->step(machine_.hardware.sound.samples, stereo.size() / 2, [stereo](std::size_t f, int v) {
        stereo[2 * f] = saturate(stereo[2 * f] + v);
        stereo[2 * f + 1] = saturate(stereo[2 * f + 1] + v);
    });
}

} // namespace zelvane::audio
