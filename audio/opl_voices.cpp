// The OPL3's voices as register writes. Every operator of a voice sits at a fixed offset of its
// register set; the carrier is the modulator's offset plus 3.
#include "opl_voices.h"

#include <algorithm>
#include <cmath>

namespace zelvane::audio {
namespace {

constexpr double chip_rate_hz = 49716.0; // the chip's own sample rate: 14.318 MHz / 288

int bank(int voice) {
    return voice < 9 ? 0x000 : 0x100;
}
int channel(int voice) {
    return voice % 9;
}
int modulator_offset(int voice) {
    return bank(voice) + channel(voice) % 3 + 8 * (channel(voice) / 3);
}

int scaled_level(const FmOperator& op, int attenuation) {
    return (op.scaling_level & 0xC0) | std::min(0x3F, (op.scaling_level & 0x3F) + std::max(0, attenuation));
}

// Register 0xBD bits and the operator and voice that sound each drum.
struct DrumSlot {
    std::uint8_t bit;
    int operator_offset;
    int voice;
};
constexpr std::array<DrumSlot, 5> drum_slots = {{
    {0x10, 0x10, 6}, // bass drum: both operators of voice 6 (modulator here)
    {0x08, 0x14, 7}, // snare: voice 7's carrier
    {0x04, 0x12, 8}, // tom: voice 8's modulator
    {0x02, 0x15, 8}, // cymbal: voice 8's carrier
    {0x01, 0x11, 7}, // hi-hat: voice 7's modulator
}};

constexpr int rhythm_enable = 0x20;
constexpr int key_bit = 0x20;
constexpr int both_speakers = 0x30;

} // namespace

OplPitch opl_pitch(double note) {
    const double hz = 440.0 * std::exp2((note - 69.0) / 12.0);
    for (int block = 0; block < 8; ++block) {
        const long fnum = std::lround(hz * double(1 << (20 - block)) / chip_rate_hz);
        if (fnum <= 1023) return {std::uint16_t(std::max(0L, fnum)), std::uint8_t(block)};
    }
    return {1023, 7};
}

double opl_frequency(OplPitch pitch) {
    return pitch.fnum * chip_rate_hz / double(1 << (20 - pitch.block));
}

void OplVoices::initialise() {
    write(0x105, 0x01); // OPL3 mode: eighteen voices, stereo output
    write(0x104, 0x00); // no four-operator voices
    write(0x001, 0x20); // waveform select
    write(0x008, 0x00);
    rhythm_ = 0;
    write(0x0BD, rhythm_);
    for (int voice = 0; voice < opl_voice_count; ++voice) {
        b0_[std::size_t(voice)] = 0;
        write(bank(voice) + 0xB0 + channel(voice), 0);
        write(modulator_offset(voice) + 0x40, 0x3F);
        write(modulator_offset(voice) + 0x43, 0x3F);
        write(bank(voice) + 0xC0 + channel(voice), both_speakers);
    }
}

void OplVoices::write_operator(int reg_offset, const FmOperator& op, int level) {
    write(0x20 + reg_offset, op.characteristic);
    write(0x40 + reg_offset, level);
    write(0x60 + reg_offset, op.attack_decay);
    write(0x80 + reg_offset, op.sustain_release);
    write(0xE0 + reg_offset, op.waveform & 7);
}

void OplVoices::set_patch(int voice, const FmPatch& patch, int attenuation) {
    const int op = modulator_offset(voice);
    write_operator(op, patch.modulator,
                   additive(patch) ? scaled_level(patch.modulator, attenuation) : patch.modulator.scaling_level);
    write_operator(op + 3, patch.carrier, scaled_level(patch.carrier, attenuation));
    write(bank(voice) + 0xC0 + channel(voice), both_speakers | (patch.feedback_connection & 0x0F));
}

void OplVoices::set_level(int voice, const FmPatch& patch, int attenuation) {
    const int op = modulator_offset(voice);
    if (additive(patch)) write(0x40 + op, scaled_level(patch.modulator, attenuation));
    write(0x43 + op, scaled_level(patch.carrier, attenuation));
}

void OplVoices::key_on(int voice, OplPitch pitch) {
    b0_[std::size_t(voice)] = std::uint8_t(key_bit | pitch.block << 2 | pitch.fnum >> 8);
    write(bank(voice) + 0xA0 + channel(voice), pitch.fnum & 0xFF);
    write(bank(voice) + 0xB0 + channel(voice), b0_[std::size_t(voice)]);
}

void OplVoices::set_pitch(int voice, OplPitch pitch) {
    b0_[std::size_t(voice)] = std::uint8_t((b0_[std::size_t(voice)] & key_bit) | pitch.block << 2 | pitch.fnum >> 8);
    write(bank(voice) + 0xA0 + channel(voice), pitch.fnum & 0xFF);
    write(bank(voice) + 0xB0 + channel(voice), b0_[std::size_t(voice)]);
}

void OplVoices::key_off(int voice) {
    b0_[std::size_t(voice)] &= std::uint8_t(~key_bit);
    write(bank(voice) + 0xB0 + channel(voice), b0_[std::size_t(voice)]);
}

void OplVoices::set_rhythm_mode(bool on) {
    for (int voice = first_rhythm_voice; voice < first_rhythm_voice + rhythm_voice_count; ++voice)
        if (b0_[std::size_t(voice)] & key_bit) key_off(voice);
    rhythm_ = std::uint8_t(on ? rhythm_enable : 0);
    write(0xBD, rhythm_);
}

void OplVoices::set_drum(Drum drum, const FmPatch& patch, int attenuation) {
    const DrumSlot& slot = drum_slots[std::size_t(drum)];
    if (drum == Drum::bass) {
        set_patch(slot.voice, patch, attenuation);
        return;
    }
    write_operator(slot.operator_offset, patch.modulator, scaled_level(patch.modulator, attenuation));
}

void OplVoices::strike(Drum drum, OplPitch pitch) {
    const DrumSlot& slot = drum_slots[std::size_t(drum)];
    // the drums' voices keep their key bit clear: register 0xBD keys them
    b0_[std::size_t(slot.voice)] = std::uint8_t(pitch.block << 2 | pitch.fnum >> 8);
    write(0xA0 + slot.voice, pitch.fnum & 0xFF);
    write(0xB0 + slot.voice, b0_[std::size_t(slot.voice)]);
    if (rhythm_ & slot.bit) damp(drum);
    rhythm_ |= slot.bit;
    write(0xBD, rhythm_);
}

void OplVoices::damp(Drum drum) {
    rhythm_ &= std::uint8_t(~drum_slots[std::size_t(drum)].bit);
    write(0xBD, rhythm_);
}

} // namespace zelvane::audio
