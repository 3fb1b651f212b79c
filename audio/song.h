// A song as the sequencer plays it: channel messages at absolute times, read from a Standard MIDI
// File or a Creative Music File held in a song buffer. Anything else is an empty song: silence.
#pragma once

#include "fm_bank.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zelvane::audio {

enum class SongFormat {
    none,       // nothing to play
    midi,       // General MIDI: the FM bank, drums on channel 10
    music_file, // the file's own FM instruments, rhythm mode and transposition controllers
};

struct SongEvent {
    std::int64_t time_ns;
    std::uint8_t status; // a channel message: 0x80 to 0xEF
    std::uint8_t data1;
    std::uint8_t data2;
};

struct Song {
    SongFormat format = SongFormat::none;
    std::vector<SongEvent> events; // in time order
    std::int64_t length_ns = 0;    // one play, up to the last track's end
    std::vector<FmPatch> instruments;
};

// Told by the first four bytes: "MThd" or "CTMF"; the buffer may run on past the file's end.
Song read_song(std::span<const std::uint8_t> buffer);

// Song times stop here, far beyond any real song, so that no arithmetic on them overflows.
constexpr std::int64_t max_song_time_ns = std::int64_t(1) << 62;

} // namespace zelvane::audio
