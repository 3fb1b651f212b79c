// The OPL3's eighteen two-operator voices and its rhythm section, as register writes: a voice
// takes a patch, a level, a pitch and its key; in rhythm mode voices 6 to 8 of the first register
// set become the five drums.
#pragma once

#include "fm_bank.h"
#include "opl_chip.h"

#include <array>
#include <cstdint>

namespace zelvane::audio {

constexpr int opl_voice_count = 18;
// The first register set's voices 6, 7 and 8 carry the rhythm section.
constexpr int first_rhythm_voice = 6;
constexpr int rhythm_voice_count = 3;

struct OplPitch {
    std::uint16_t fnum; // frequency number, 0..1023
    std::uint8_t block; // octave, 0..7
    bool operator==(const OplPitch&) const = default;
};

// The frequency number and block that sound a MIDI note (fractional for bends and
// transpositions), with A above middle C (69) at 440 Hz.
OplPitch opl_pitch(double note);

// The sounding frequency of a pitch, in Hz.
double opl_frequency(OplPitch pitch);

// The five drums of rhythm mode, in the order of the music file channels that play them.
enum class Drum { bass, snare, tom, cymbal, hihat };

class OplVoices {
  public:
    explicit OplVoices(OplChip& chip) : chip_(chip) {}

    // OPL3 mode, every voice keyed off and silent, rhythm mode off.
    void initialise();

    // A patch with `attenuation` (0.75 dB steps) added to the operators that are heard.
    void set_patch(int voice, const FmPatch& patch, int attenuation);
    void set_level(int voice, const FmPatch& patch, int attenuation);
    void key_on(int voice, OplPitch pitch);
    void set_pitch(int voice, OplPitch pitch); // the key stays as it is
    void key_off(int voice);

    void set_rhythm_mode(bool on);
    // A single-operator drum takes the patch's modulator; the bass drum takes the whole patch.
    void set_drum(Drum drum, const FmPatch& patch, int attenuation);
    void strike(Drum drum, OplPitch pitch);
    void damp(Drum drum);

  private:
    void write(int reg, int value) { chip_.write(std::uint16_t(reg), std::uint8_t(value)); }
    void write_operator(int reg_offset, const FmOperator& op, int level);

    OplChip& chip_;
    std::array<std::uint8_t, opl_voice_count> b0_{}; // key, block and high fnum bits as written
    std::uint8_t rhythm_ = 0;                        // register 0xBD as written
};

} // namespace zelvane::audio
