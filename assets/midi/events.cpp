// Turns a part's notes into channel messages in the order a sequencer plays them.
#include "midi/events.h"

#include <algorithm>

namespace zelvane::midi {

std::vector<Event> part_events(const Part& part) {
    const std::uint8_t channel = part.channel & 0x0F;
    std::vector<Event> setup;
    if (channel != percussion_channel) setup.push_back({0, std::uint8_t(0xC0 | channel), part.program, 0});
    setup.push_back({0, std::uint8_t(0xB0 | channel), 7, part.volume});
    setup.push_back({0, std::uint8_t(0xB0 | channel), 10, part.pan});

    std::vector<Event> notes;
    notes.reserve(part.notes.size() * 2);
    for (const Note& note : part.notes) {
        notes.push_back({note.start_tick, std::uint8_t(0x90 | channel), note.key, note.velocity});
        notes.push_back({note.start_tick + note.length_ticks, std::uint8_t(0x80 | channel), note.key, 64});
    }
    std::stable_sort(notes.begin(), notes.end(), [](const Event& a, const Event& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        return (a.status & 0xF0) == 0x80 && (b.status & 0xF0) != 0x80;
    });
    setup.insert(setup.end(), notes.begin(), notes.end());
    return setup;
}

} // namespace zelvane::midi
