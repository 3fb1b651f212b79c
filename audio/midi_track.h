// One MIDI event stream, as a Standard MIDI File's track and a Creative Music File's music block
// carry it: delta times, running status, channel messages, tempo changes and the end of track;
// system exclusive and other meta events are passed over.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zelvane::audio {

struct TrackEvent {
    std::uint64_t tick;
    std::uint8_t status; // a channel message, or 0xFF for a tempo change
    std::uint8_t data1;
    std::uint8_t data2;
    std::uint32_t tempo_us; // microseconds per quarter note, for a tempo change
};

struct Track {
    std::vector<TrackEvent> events;
    std::uint64_t end_tick = 0; // the end of track event, or the last event of a cut-off track
};

// Reads until the end of track event or the end of the bytes; a malformed event ends the track
// there, keeping what came before it.
Track read_track(std::span<const std::uint8_t> bytes);

} // namespace zelvane::audio
