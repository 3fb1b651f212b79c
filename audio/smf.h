// Standard MIDI Files: the header, then up to 32 tracks played together with one tempo map
// (the format word is ignored; later tracks are left out). A division in SMPTE time plays nothing.
#pragma once

#include "song.h"

namespace zelvane::audio {

constexpr int max_midi_tracks = 32;

Song read_smf(std::span<const std::uint8_t> bytes);

} // namespace zelvane::audio
