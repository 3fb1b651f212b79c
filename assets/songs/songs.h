// The courseware's three songs and the files they are written to.
#pragma once

#include "midi/bytes.h"
#include "midi/opl_instrument.h"
#include "songs/compose.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::songs {

Composition jasmine();     // the launcher's welcome
Composition quiet_study(); // under the demonstration's captions
Composition off_we_go();   // the exercise

// The FM instruments quiet_study() plays, numbered by its parts' programs.
std::span<const midi::OplInstrument> quiet_study_instruments();

struct SongFile {
    std::string_view name;
    midi::Bytes bytes;
    std::vector<std::string> problems; // why the file must not be written; empty when it is good
};

// "ch.dat" and "at.dat" as Standard MIDI Files, "xm.dat" as a Creative Music File.
std::vector<SongFile> song_files();

} // namespace zelvane::songs
