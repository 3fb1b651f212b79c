// What both song fuzz targets ask of a song read from any bytes: channel messages in time
// order within the song's length, and that playing it, through the synth message by message and
// through the sequencer over and over, only ever writes registers the FM chip has.
#pragma once
#include "song.h"

namespace fuzz {

void check_and_play(const zelvane::audio::Song& song, zelvane::audio::SongFormat read_as, const char* what);

} // namespace fuzz
