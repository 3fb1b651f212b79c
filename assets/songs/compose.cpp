// Chord spelling and the helpers that turn chords into voicings, arpeggios and bass lines.
#include "songs/compose.h"

#include "midi/notation.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zelvane::songs {
namespace {

// Builds a score out of chord names and note text. Numbers from part() select where notes go, and
// the writing helpers return the tick where their music ends, so one call can start where another
// stopped. Chord names are spelled through the suffix table into keys above a given floor: pads
// and stabs use close voicings, arpeggios and bass keep the root first. Problems are collected as
// messages instead of stopping the work, and finish() hands over score and messages together.
struct Quality {
    std::string_view suffix;
    std::array<int, 4> intervals;
    int count;
};

// Intervals are semitones above the root; three-note chords carry a filler 0 that count leaves
// out. A suffix must match in full, so the order of entries doesn't matter.
constexpr std::array qualities{
    Quality{"maj7", {0, 4, 7, 11}, 4}, Quality{"m7", {0, 3, 7, 10}, 4}, Quality{"sus4", {0, 5, 7, 0}, 3},
    Quality{"7", {0, 4, 7, 10}, 4},    Quality{"m", {0, 3, 7, 0}, 3},   Quality{"", {0, 4, 7, 0}, 3},
};

} // namespace

Composer::Composer(std::string title, double quarters_per_minute, std::uint8_t beats_per_bar) {
    score_.title = std::move(title);
    score_.beats_per_bar = beats_per_bar;
    score_.tempo.push_back({0, midi::us_per_quarter_for_bpm(quarters_per_minute)});
}

std::size_t Composer::part(std::string name, std::uint8_t channel, std::uint8_t program, std::uint8_t volume,
                           std::uint8_t pan) {
    score_.parts.push_back(midi::Part{std::move(name), channel, program, volume, pan, {}});
    return score_.parts.size() - 1;
}

void Composer::add(std::size_t part, midi::Note note) {
    score_.parts[part].notes.push_back(note);
}

// A notation error is recorded, yet the notes the phrase holds are still added. A note transposed
// outside 0 to 127 is dropped alone, and the end tick stays the same.
std::uint32_t Composer::line(std::size_t part, std::uint32_t at, std::string_view notation, int transpose) {
    midi::Phrase phrase = midi::read_notation(notation, at, score_.ticks_per_quarter, score_.bar_ticks());
    if (!phrase.error.empty()) errors_.push_back(score_.parts[part].name + ": " + phrase.error);
    for (midi::Note note : phrase.notes) {
        const int key = note.key + transpose;
        if (key < 0 || key > 127) {
            errors_.push_back(score_.parts[part].name + ": transposed out of range");
            continue;
        }
        note.key = std::uint8_t(key);
        add(part, note);
    }
    return phrase.end_tick;
}

std::vector<int> Composer::chord_tones(std::string_view name, int floor_key) {
    static constexpr std::array<int, 7> letter_pc{9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
    if (name.empty() || name[0] < 'A' || name[0] > 'G') {
        errors_.push_back(score_.title + ": not a chord: " + std::string(name));
        return {};
    }
    int root = letter_pc[name[0] - 'A'];
    std::string_view rest = name.substr(1);
    if (!rest.empty() && rest[0] == '#')
        root += 1, rest.remove_prefix(1);
    else if (!rest.empty() && rest[0] == 'b')
        root -= 1, rest.remove_prefix(1);
    const auto quality =
        std::find_if(qualities.begin(), qualities.end(), [&](const Quality& q) { return q.suffix == rest; });
    if (quality == qualities.end()) {
        errors_.push_back(score_.title + ": not a chord: " + std::string(name));
        return {};
    }
    // Finds the lowest key at or above floor_key with the root's pitch. The second remainder
    // brings negative values into 0 to 11: A over floor 48 gives -39, then 9, so key 57. A root of
    // -1, from Cb, works the same way.
    int root_key = floor_key + ((root - floor_key) % 12 + 12) % 12;
    std::vector<int> tones;
    for (int i = 0; i < quality->count; ++i)
        tones.push_back(root_key + quality->intervals[i]);
    return tones;
}

// Drops the root of four-note chords and folds the tones down by octaves until they lie less than
// 12 keys above the floor. Am7 over 48 is spelled 57 60 64 67 and becomes 48 52 55.
std::vector<int> Composer::voicing(std::string_view name, int floor_key) {
    std::vector<int> tones = chord_tones(name, floor_key);
    if (tones.size() == 4) tones.erase(tones.begin());
    for (int& key : tones)
        while (key - 12 >= floor_key)
            key -= 12;
    std::sort(tones.begin(), tones.end());
    return tones;
}

std::uint32_t Composer::pad(std::size_t part, std::uint32_t at, std::span<const Chord> chords, int floor_key,
                            std::uint8_t velocity) {
    for (const Chord& chord : chords) {
        const std::uint32_t length = beats(chord.beats);
        for (int key : voicing(chord.name, floor_key))
            add(part, midi::Note{at, length, std::uint8_t(key), velocity});
        // A chord that can't be spelled adds no notes but still takes its time, so later chords
        // keep their place.
        at += length;
    }
    return at;
}

std::uint32_t Composer::stabs(std::size_t part, std::uint32_t at, std::span<const Chord> chords, int floor_key,
                              std::initializer_list<Hit> pattern, std::uint8_t velocity) {
    for (const Chord& chord : chords) {
        const std::vector<int> tones = voicing(chord.name, floor_key);
        const std::uint32_t end = at + beats(chord.beats);
        auto hit = pattern.begin();
        for (std::uint32_t t = at; t < end;) {
            if (hit->ticks == 0) {
                errors_.push_back(score_.title + ": a rhythm step of no length");
                break;
            }
            // The last step is cut at the chord's end, since the pattern starts afresh on each
            // chord.
            const std::uint32_t length = std::min(hit->ticks, end - t);
            // Notes sound for half their step but at least one tick: 240 gives 120, and 1 stays 1.
            if (!hit->rest)
                for (int key : tones)
                    add(part, midi::Note{t, std::max<std::uint32_t>(1, length / 2), std::uint8_t(key), velocity});
            t += length;
            if (++hit == pattern.end()) hit = pattern.begin();
        }
        at = end;
    }
    return at;
}

std::uint32_t Composer::arpeggio(std::size_t part, std::uint32_t at, std::span<const Chord> chords, int floor_key,
                                 std::initializer_list<int> pattern, std::uint32_t step, std::uint8_t velocity) {
    for (const Chord& chord : chords) {
        const std::vector<int> tones = chord_tones(chord.name, floor_key);
        const std::uint32_t end = at + beats(chord.beats);
        auto index = pattern.begin();
        // Only whole steps are placed: a chord of 1000 ticks with a step of 240 gets four notes,
        // and the last 40 ticks stay silent.
        for (std::uint32_t t = at; !tones.empty() && t + step <= end; t += step) {
            const int n = *index;
            // Pattern numbers past the top tone carry on an octave higher: with 3 tones, 4 means
            // tone 1 plus 12 keys.
            const int key = tones[std::size_t(n) % tones.size()] + 12 * (n / int(tones.size()));
            add(part, midi::Note{t, step, std::uint8_t(key), velocity});
            if (++index == pattern.end()) index = pattern.begin();
        }
        at = end;
    }
    return at;
}

std::uint32_t Composer::bass(std::size_t part, std::uint32_t at, std::span<const Chord> chords, int floor_key,
                             std::initializer_list<Hit> pattern, std::uint8_t velocity, bool staccato) {
    for (const Chord& chord : chords) {
        const std::vector<int> tones = chord_tones(chord.name, floor_key);
        const std::uint32_t end = at + beats(chord.beats);
        auto hit = pattern.begin();
        for (std::uint32_t t = at; !tones.empty() && t < end;) {
            if (hit->ticks == 0) {
                errors_.push_back(score_.title + ": a rhythm step of no length");
                break;
            }
            const std::uint32_t length = std::min(hit->ticks, end - t);
            // The key is the chord's root plus the hit's interval in semitones. Staccato halves
            // the sounding time, while t still moves on by the full step.
            if (!hit->rest) {
                const std::uint32_t sounding = staccato ? std::max<std::uint32_t>(1, length / 2) : length;
                add(part, midi::Note{t, sounding, std::uint8_t(tones[0] + hit->interval), velocity});
            }
            t += length;
            if (++hit == pattern.end()) hit = pattern.begin();
        }
        at = end;
    }
    return at;
}

void Composer::tempo(std::uint32_t tick, double quarters_per_minute) {
    score_.tempo.push_back({tick, midi::us_per_quarter_for_bpm(quarters_per_minute)});
}

Composition Composer::finish(std::uint32_t length_ticks) {
    score_.length_ticks = length_ticks;
    // Helpers may fill a part in any order, so notes are sorted by start tick here; the stable
    // sort keeps notes that start together in the order they were added.
    for (midi::Part& part : score_.parts)
        std::stable_sort(part.notes.begin(), part.notes.end(),
                         [](const midi::Note& a, const midi::Note& b) { return a.start_tick < b.start_tick; });
    // Score and messages are moved out, so this is the last call for a Composer.
    return Composition{std::move(score_), std::move(errors_)};
}

} // namespace zelvane::songs
