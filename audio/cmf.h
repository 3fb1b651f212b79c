// Creative Music Files: the header with its clock ticks per second, the instrument block of
// 16-byte FM records and the music block, one MIDI event stream timed in clock ticks.
#pragma once

#include "song.h"

#include <array>

namespace zelvane::audio {

// The music file controllers that the FM driver acts on.
constexpr std::uint8_t cmf_controller_marker = 0x66;
constexpr std::uint8_t cmf_controller_rhythm_mode = 0x67;
constexpr std::uint8_t cmf_controller_transpose_up = 0x68;   // in 1/128 semitone
constexpr std::uint8_t cmf_controller_transpose_down = 0x69; // in 1/128 semitone
// In rhythm mode channels 12 to 16 (11 to 15 counted from 0) play the five drums.
constexpr int cmf_first_rhythm_channel = 11;

// A record: characteristic, level, attack/decay, sustain/release and waveform, each for the
// modulator then the carrier; feedback and connection; five unused bytes.
FmPatch cmf_instrument(std::span<const std::uint8_t, 16> record);

Song read_cmf(std::span<const std::uint8_t> bytes);

} // namespace zelvane::audio
