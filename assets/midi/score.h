// A song as the generators compose it: parts of timed notes on MIDI channels, a tempo map and the
// point where the song ends and begins again. The Standard MIDI File and Creative Music File
// writers both read this, so one composition can be written in either format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelvane::midi {

// The channel General MIDI reserves for percussion (channel 10 as musicians count).
inline constexpr std::uint8_t percussion_channel = 9;

struct Note {
    std::uint32_t start_tick = 0;
    std::uint32_t length_ticks = 0;
    std::uint8_t key = 60; // 60 is middle C
    std::uint8_t velocity = 80;
};

struct Part {
    std::string name;
    std::uint8_t channel = 0;
    std::uint8_t program = 0; // General MIDI program, counted from 0; unused on the percussion channel
    std::uint8_t volume = 100;
    std::uint8_t pan = 64;
    std::vector<Note> notes;
};

struct TempoChange {
    std::uint32_t tick = 0;
    std::uint32_t us_per_quarter = 500000;
};

struct Score {
    std::string title;
    std::uint16_t ticks_per_quarter = 96;
    std::uint8_t beats_per_bar = 4;
    std::uint8_t beat_unit = 4;
    std::vector<TempoChange> tempo; // the first change is at tick 0
    std::vector<Part> parts;
    std::uint32_t length_ticks = 0; // the end, which leads straight back to tick 0

    std::uint32_t bar_ticks() const { return ticks_per_quarter * 4u * beats_per_bar / beat_unit; }
};

inline std::uint32_t us_per_quarter_for_bpm(double quarters_per_minute) {
    return static_cast<std::uint32_t>(60'000'000.0 / quarters_per_minute + 0.5);
}

// Where a tick falls in time, through the tempo map.
double seconds_at(const Score& score, std::uint32_t tick);

// Everything that would make a file of this score wrong or make it loop badly: a tempo map that
// does not start at tick 0 or runs backwards, keys or velocities outside MIDI, a note sounding past
// the end, an end that is not on a bar line, two parts on one channel. Empty when the score is sound.
std::vector<std::string> problems(const Score& score);

} // namespace zelvane::midi
