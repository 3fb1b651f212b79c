// A small text notation for writing melodies, chords and drum patterns into a part, read into
// timed notes. One line of it reads like this:  "mf e5/8 g5 a5/4 | c6/2. r/4 | kick+hat/8 hat"
//   c4 d#4 eb5    a pitch: letter, optional sharp or flat, octave (c4 is middle C)
//   kick snare    a percussion sound by name, for the percussion channel
//   c4+e4+g4      notes that start together
//   r             a rest
//   /4 /8. /16t   a length after the pitch: 1 whole, 2 half, 4 quarter, 8, 16, 32; a dot adds half,
//                 t makes it a triplet; the length carries on to the next notes until changed
//   ~             after the length: tied into the next note of the same pitch, which sounds on
//   '             after the length: staccato, the note sounds for half its length
//   pp p mp mf f ff   how loud the notes that follow are
//   |             a bar line: it must fall on a bar boundary, counted from where the line starts
#pragma once

#include "midi/score.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::midi {

struct Phrase {
    std::vector<Note> notes;
    std::uint32_t end_tick = 0; // the tick after the last token
    std::string error;          // empty when the whole line was read
};

// Reads a line of notation that begins at start_tick, with the score's ticks per quarter note and
// bar length.
Phrase read_notation(std::string_view text, std::uint32_t start_tick, std::uint16_t ticks_per_quarter,
                     std::uint32_t bar_ticks);

} // namespace zelvane::midi
