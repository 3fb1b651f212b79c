// Playing the card: the FM port read in stamp order, the sample channel stepped from its own rate
// to the chip's by linear interpolation and added with saturation, the clock moved on by a block.
#include "sound_renderer.h"

#include "fm_renderer.h"

#include <algorithm>

namespace zelvane::audio {
namespace {

// The port's writes as the renderer takes them, in place.
class PortQueue {
  public:
    explicit PortQueue(FmPort& port) : port_(port), applied_(port.applied.load(std::memory_order_relaxed)) {
        written_ = port_.written.load(std::memory_order_acquire);
        // a port written while nobody played it has lapped the ring: what is left is what counts
        if (written_ - applied_ > kFmRingWrites) applied_ = written_ - kFmRingWrites;
    }
    ~PortQueue() { port_.applied.store(applied_, std::memory_order_release); }
    PortQueue(const PortQueue&) = delete;
    PortQueue& operator=(const PortQueue&) = delete;

    const FmWrite* front() {
        if (applied_ == written_) written_ = port_.written.load(std::memory_order_acquire);
        if (applied_ == written_) return nullptr;
        next_ = port_.ring[applied_ % kFmRingWrites];
        return &next_;
    }
    void pop() { ++applied_; }
    std::uint64_t applied() const { return applied_; }

  private:
    FmPort& port_;
    std::uint64_t applied_;
    std::uint64_t written_;
    FmWrite next_{};
};

std::int16_t saturate(int v) {
    return std::int16_t(std::clamp(v, -32768, 32767));
}

} // namespace

SoundRenderer::SoundRenderer(Machine& machine) : machine_(machine), fm_(std::make_unique<FmRenderer>()) {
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
    SampleChannel& channel = machine_.hardware.sound.samples;
    std::uint64_t played = channel.played.load(std::memory_order_relaxed);
    const std::uint64_t written = channel.written.load(std::memory_order_acquire);
    if (played >= written) {
        sample_phase_ = 0.0;
        return;
    }
    const double step = double(channel.rate.load(std::memory_order_relaxed)) / kChipRate;
    for (std::size_t f = 0; f < stereo.size() / 2 && played < written; ++f) {
        const int a = channel.ring[played % kSampleRingFrames];
        const int b = played + 1 < written ? channel.ring[(played + 1) % kSampleRingFrames] : a;
        const int v = a + int((b - a) * sample_phase_);
        stereo[2 * f] = saturate(stereo[2 * f] + v);
        stereo[2 * f + 1] = saturate(stereo[2 * f + 1] + v);
        sample_phase_ += step;
        while (sample_phase_ >= 1.0 && played < written) {
            sample_phase_ -= 1.0;
            ++played;
        }
    }
    channel.played.store(played, std::memory_order_release);
}

} // namespace zelvane::audio
