// Timing through the tempo map and the checks every composition passes before it is written.
#include "midi/score.h"

#include <algorithm>
#include <array>

namespace zelvane::midi {

double seconds_at(const Score& score, std::uint32_t tick) {
    double seconds = 0.0;
    std::uint32_t from = 0;
    std::uint32_t us_per_quarter = 500000; // the MIDI default until the map says otherwise
    for (const TempoChange& change : score.tempo) {
        if (change.tick >= tick) break;
        seconds += double(change.tick - from) * us_per_quarter / 1e6 / score.ticks_per_quarter;
        from = change.tick;
        us_per_quarter = change.us_per_quarter;
    }
    return seconds + double(tick - from) * us_per_quarter / 1e6 / score.ticks_per_quarter;
}

std::vector<std::string> problems(const Score& score) {
    std::vector<std::string> found;
    auto report = [&](std::string what) { found.push_back(score.title + ": " + std::move(what)); };

    if (score.ticks_per_quarter == 0 || score.ticks_per_quarter > 0x7FFF) report("ticks per quarter note out of range");
    if (score.tempo.empty() || score.tempo.front().tick != 0) report("tempo map does not start at tick 0");
    for (std::size_t i = 0; i < score.tempo.size(); ++i) {
        const TempoChange& change = score.tempo[i];
        if (change.us_per_quarter == 0 || change.us_per_quarter > 0xFFFFFF) report("tempo out of range");
        if (i > 0 && change.tick <= score.tempo[i - 1].tick) report("tempo changes out of order");
        if (change.tick >= score.length_ticks && change.tick != 0) report("tempo change after the end");
    }
    if (score.beat_unit == 0 || (score.beat_unit & (score.beat_unit - 1)) != 0)
        report("beat unit is not a power of two");
    if (score.length_ticks == 0 || score.bar_ticks() == 0 || score.length_ticks % score.bar_ticks() != 0)
        report("the end is not on a bar line");

    std::array<bool, 16> channel_taken{};
    for (const Part& part : score.parts) {
        if (part.channel > 15) {
            report(part.name + ": no such channel");
            continue;
        }
        if (channel_taken[part.channel]) report(part.name + ": channel already taken by another part");
        channel_taken[part.channel] = true;
        if (part.program > 127 || part.volume > 127 || part.pan > 127)
            report(part.name + ": program, volume or pan out of range");
        for (const Note& note : part.notes) {
            if (note.key > 127 || note.velocity == 0 || note.velocity > 127) {
                report(part.name + ": key or velocity out of range at tick " + std::to_string(note.start_tick));
            }
            if (note.length_ticks == 0) report(part.name + ": empty note at tick " + std::to_string(note.start_tick));
            if (std::uint64_t(note.start_tick) + note.length_ticks > score.length_ticks)
                report(part.name + ": note at tick " + std::to_string(note.start_tick) + " sounds past the end");
        }
        // A key struck again while it still sounds would be cut short by the first note's release.
        std::vector<Note> by_key = part.notes;
        std::sort(by_key.begin(), by_key.end(), [](const Note& a, const Note& b) {
            return a.key != b.key ? a.key < b.key : a.start_tick < b.start_tick;
        });
        for (std::size_t i = 1; i < by_key.size(); ++i) {
            const Note& before = by_key[i - 1];
            if (before.key == by_key[i].key && before.start_tick + before.length_ticks > by_key[i].start_tick)
                report(part.name + ": key " + std::to_string(before.key) + " struck again while sounding at tick " +
                       std::to_string(by_key[i].start_tick));
        }
    }
    return found;
}

} // namespace zelvane::midi
