// Writes a score as a Standard MIDI File of format 1: a first track with the title, time signature
// and tempo map, then one track per part; every track ends on the score's last tick so that a
// player that repeats the song keeps the beat.
#pragma once

#include "midi/bytes.h"
#include "midi/score.h"

namespace zelvane::midi {

Bytes write_smf(const Score& score);

} // namespace zelvane::midi
