// What the three compositions are written with: a score under construction that collects every
// mistake in its notation, and chords that become held voicings, stabs, bass lines and arpeggios.
#pragma once

#include "midi/score.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::songs {

struct Composition {
    midi::Score score;
    std::vector<std::string> errors; // notation or chords that could not be read
};

// A chord for a stretch of beats: "F", "Dm", "Bb", "Gmaj7", "Em7", "A7", "Csus4".
struct Chord {
    std::string_view name;
    int beats;
};

// One step of a rhythm: how long it lasts, which tone it plays (an interval above the root for a
// bass line), or a rest.
struct Hit {
    std::uint32_t ticks;
    int interval = 0;
    bool rest = false;
};

class Composer {
  public:
    Composer(std::string title, double quarters_per_minute, std::uint8_t beats_per_bar = 4);

    // A part on its own channel; returns its number for the writing calls below.
    std::size_t part(std::string name, std::uint8_t channel, std::uint8_t program, std::uint8_t volume,
                     std::uint8_t pan = 64);

    std::uint32_t bar(int number) const { return std::uint32_t(number) * score_.bar_ticks(); }
    std::uint32_t beats(int count) const { return std::uint32_t(count) * score_.ticks_per_quarter; }

    // Writes a line of notation into the part from `at`, its pitches moved by `transpose`
    // semitones; returns the tick after it.
    std::uint32_t line(std::size_t part, std::uint32_t at, std::string_view notation, int transpose = 0);

    // Each chord's tones held for as long as the chord lasts, in close position within the octave
    // from `floor_key`; four-note chords leave out the root, which the bass has.
    std::uint32_t pad(std::size_t part, std::uint32_t at, std::span<const Chord> chords, int floor_key,
                      std::uint8_t velocity);

    // The same voicing struck in the rhythm `pattern` for as long as each chord lasts, each
    // stroke sounding for half its step.
    std::uint32_t stabs(std::size_t part, std::uint32_t at, std::span<const Chord> chords, int floor_key,
                        std::initializer_list<Hit> pattern, std::uint8_t velocity);

    // Each chord as a run of notes `step` ticks long through its tones from `floor_key`, in the
    // order of `pattern` (0 the lowest tone, one past the last tone the lowest an octave up, ...).
    std::uint32_t arpeggio(std::size_t part, std::uint32_t at, std::span<const Chord> chords, int floor_key,
                           std::initializer_list<int> pattern, std::uint32_t step, std::uint8_t velocity);

    // Each chord's root (at or above `floor_key`) and the intervals of `pattern`, repeated for as
    // long as the chord lasts.
    std::uint32_t bass(std::size_t part, std::uint32_t at, std::span<const Chord> chords, int floor_key,
                       std::initializer_list<Hit> pattern, std::uint8_t velocity, bool staccato = false);

    void tempo(std::uint32_t tick, double quarters_per_minute);
    Composition finish(std::uint32_t length_ticks);

  private:
    std::vector<int> chord_tones(std::string_view name, int floor_key);
    std::vector<int> voicing(std::string_view name, int floor_key);
    void add(std::size_t part, midi::Note note);

    midi::Score score_;
    std::vector<std::string> errors_;
};

} // namespace zelvane::songs
