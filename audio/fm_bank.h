// The FM instruments: register settings for the two operators of an OPL voice, the General MIDI
// bank of melodic programs and the percussion map that gives each drum key a fixed-pitch sound.
#pragma once

#include <array>
#include <cstdint>

namespace zelvane::audio {

// One operator's registers, as written to 0x20, 0x40, 0x60, 0x80 and 0xE0 plus its offset.
struct FmOperator {
    std::uint8_t characteristic; // tremolo, vibrato, sustaining, key scale rate, multiple
    std::uint8_t scaling_level;  // key scale level (bits 6-7) and attenuation (bits 0-5)
    std::uint8_t attack_decay;
    std::uint8_t sustain_release;
    std::uint8_t waveform;
};

// A two-operator voice: the modulator, the carrier, feedback and connection (register 0xC0,
// bits 0-3; bit 0 set means both operators are heard) and a transposition in semitones.
struct FmPatch {
    FmOperator modulator;
    FmOperator carrier;
    std::uint8_t feedback_connection;
    std::int8_t note_offset;
};

// A program of the bank: one voice, or two voices sounding together; a fixed-note instrument
// (every drum) plays its own pitch whatever key started it.
struct FmInstrument {
    FmPatch first;
    FmPatch second;
    bool two_voices;
    bool fixed_note;
    std::uint8_t note;
};

inline bool additive(const FmPatch& patch) {
    return (patch.feedback_connection & 1) != 0;
}

extern const std::array<FmInstrument, 128> gm_programs;

// The drum keys 35 (acoustic bass drum) to 81 (open triangle) of MIDI channel 10.
constexpr int gm_first_percussion_key = 35;
extern const std::array<FmInstrument, 47> gm_percussion;

// The drum for a key of the percussion channel; nullptr for a key the map does not cover.
inline const FmInstrument* gm_drum(int key) {
    const int index = key - gm_first_percussion_key;
    if (index < 0 || index >= int(gm_percussion.size())) return nullptr;
    return &gm_percussion[std::size_t(index)];
}

} // namespace zelvane::audio
