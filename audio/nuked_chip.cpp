// The FM card: libadplug's emulation of the OPL3 (Nuked OPL3).
// Only the emulator is used; the sequencer that drives it is our own.
#include "nuked_chip.h"

#include <adplug/nemuopl.h>

#include <algorithm>
#include <cstdlib>

namespace zelvane::audio {
namespace {

// About a tenth of a second below the threshold with every key up: the release tails are over.
// An operator at full attenuation still leaves a sample or two of noise, some 80 dB down.
constexpr long frames_before_dormant = 4096;
constexpr int inaudible = 8;

// One voice of the emulated chip peaks near a tenth of full scale; a song of several voices is
// lifted by 6 dB so that it sits beside the sound effects, clipped rather than wrapped.
constexpr int output_gain = 2;

} // namespace

void SilentChip::generate(std::span<std::int16_t> stereo) {
    std::fill(stereo.begin(), stereo.end(), 0);
}

NukedChip::NukedChip(int sample_rate) : opl_(std::make_unique<CNemuopl>(sample_rate)) {}

NukedChip::~NukedChip() = default;

void NukedChip::write(std::uint16_t reg, std::uint8_t value) {
    reg &= 0x1FF;
    registers_[reg] = value;
    dormant_ = false;
    silent_frames_ = 0;
    opl_->setchip(reg >> 8);
    opl_->write(reg & 0xFF, value);
    opl_->setchip(0);
}

void NukedChip::generate(std::span<std::int16_t> stereo) {
    while (!stereo.empty()) {
        if (dormant_) {
            std::fill(stereo.begin(), stereo.end(), 0);
            return;
        }
        // with every key up, the piece ends where the chip would come to rest at the earliest
        const bool held = any_key_down(registers_);
        std::size_t frames = stereo.size() / 2;
        if (!held) frames = std::min<std::size_t>(frames, std::size_t(frames_before_dormant - silent_frames_));
        const std::span<std::int16_t> piece = stereo.first(2 * frames);
        opl_->update(piece.data(), int(frames));
        for (std::int16_t& s : piece)
            s = std::int16_t(std::clamp(s * output_gain, -32768, 32767));
        if (held) {
            silent_frames_ = 0;
        } else {
            // the quiet frames at the end of the piece
            std::size_t quiet = 0;
            while (quiet < frames && std::abs(int(piece[2 * (frames - 1 - quiet)])) <= inaudible &&
                   std::abs(int(piece[2 * (frames - 1 - quiet) + 1])) <= inaudible)
                ++quiet;
            silent_frames_ = quiet == frames ? silent_frames_ + long(frames) : long(quiet);
            if (silent_frames_ >= frames_before_dormant) dormant_ = true;
        }
        stereo = stereo.subspan(2 * frames);
    }
}

void NukedChip::keys_off() {
    key_everything_off(registers_, [this](std::uint16_t reg, std::uint8_t value) { write(reg, value); });
}

void NukedChip::reset() {
    opl_->init();
    registers_.fill(0);
    silent_frames_ = 0;
    dormant_ = true;
}

} // namespace zelvane::audio
