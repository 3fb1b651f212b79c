// An FM instrument for a two-operator voice of the OPL chip: the settings of the modulator and the
// carrier and how they are joined, packed into the 16-byte instrument record a Creative Music
// File carries for each of its instruments.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zelvane::midi {

struct OplOperator {
    bool tremolo = false;             // amplitude wobble
    bool vibrato = false;             // pitch wobble
    bool sustaining = true;           // holds at the sustain level until the key is released
    bool key_scale_rate = false;      // envelopes run faster for higher notes
    std::uint8_t multiple = 1;        // 0..15, frequency multiplier (0 means one half)
    std::uint8_t key_scale_level = 0; // 0..3, softer for higher notes
    std::uint8_t level = 0;           // 0..63, attenuation in steps of 0.75 dB (0 is loudest)
    std::uint8_t attack = 15;         // 0..15 rates, 15 fastest
    std::uint8_t decay = 0;
    std::uint8_t sustain = 0; // 0..15, the level the decay falls to, in 3 dB steps (0 is loudest)
    std::uint8_t release = 0;
    std::uint8_t wave = 0; // 0..3: sine, half sine, absolute sine, quarter sine
};

struct OplInstrument {
    std::string_view name;
    OplOperator modulator;
    OplOperator carrier;
    std::uint8_t feedback = 0; // 0..7, the modulator fed back into itself
    bool additive = false;     // false: the modulator shapes the carrier; true: both are heard
};

// The record: characteristic, level, attack/decay, sustain/release and wave of the modulator then
// the carrier, pairwise; then feedback with the connection bit; then five bytes of padding.
std::array<std::uint8_t, 16> instrument_record(const OplInstrument& instrument);

} // namespace zelvane::midi
