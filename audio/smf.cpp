// Standard MIDI Files: the tracks merged by tick, then every tick turned into time through the
// tempo changes that come before it, whichever track holds them.
#include "smf.h"

#include "midi_track.h"

#include <algorithm>

namespace zelvane::audio {
namespace {

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}
std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint16_t(b[at] << 8 | b[at + 1]);
}

constexpr std::uint32_t default_tempo_us = 500000; // 120 quarter notes a minute

// Time at a tick. The sum of ticks times tempo stays exact, so no rounding builds up over a song.
class TempoMap {
  public:
    explicit TempoMap(std::uint16_t division) : division_(division) {}

    // Changes arrive in tick order.
    void change(std::uint64_t tick, std::uint32_t tempo_us) {
        sum_ += (__int128(tick) - tick_) * tempo_;
        tick_ = tick;
        tempo_ = tempo_us;
    }
    // Ticks at or after the last change.
    std::int64_t ns_at(std::uint64_t tick) const {
        const __int128 us_times_division = sum_ + (__int128(tick) - tick_) * tempo_;
        const __int128 ns = (us_times_division * 1000 + division_ / 2) / division_;
        return ns > max_song_time_ns ? max_song_time_ns : std::int64_t(ns);
    }

  private:
    std::uint16_t division_;
    std::uint64_t tick_ = 0;
    std::uint32_t tempo_ = default_tempo_us;
    __int128 sum_ = 0;
};

} // namespace

Song read_smf(std::span<const std::uint8_t> bytes) {
    Song song;
    if (bytes.size() < 14 || !std::equal(bytes.begin(), bytes.begin() + 4, "MThd")) return song;
    const std::uint32_t header_length = be32(bytes, 4);
    const int track_count = std::min<int>(be16(bytes, 10), max_midi_tracks);
    const std::uint16_t division = be16(bytes, 12);
    // SMPTE frames per second and ticks per frame: not a tempo this library plays
    if (division & 0x8000 || division == 0) return song;

    std::vector<Track> tracks;
    std::size_t at = 8 + std::size_t(std::min<std::uint32_t>(header_length, std::uint32_t(bytes.size())));
    while (int(tracks.size()) < track_count && at + 8 <= bytes.size()) {
        const bool is_track = std::equal(bytes.begin() + long(at), bytes.begin() + long(at) + 4, "MTrk");
        const std::size_t length = std::min<std::size_t>(be32(bytes, at + 4), bytes.size() - at - 8);
        if (is_track) tracks.push_back(read_track(bytes.subspan(at + 8, length)));
        at += 8 + length; // a chunk of another kind is passed over
    }

    std::vector<const TrackEvent*> merged;
    std::uint64_t end_tick = 0;
    for (const Track& track : tracks) {
        for (const TrackEvent& e : track.events)
            merged.push_back(&e);
        end_tick = std::max(end_tick, track.end_tick);
    }
    // ties keep the order of the tracks, and of the events within a track
    std::stable_sort(merged.begin(), merged.end(),
                     [](const TrackEvent* a, const TrackEvent* b) { return a->tick < b->tick; });

    TempoMap tempo(division);
    for (const TrackEvent* e : merged) {
        if (e->status == 0xFF) {
            tempo.change(e->tick, e->tempo_us);
            continue;
        }
        song.events.push_back({tempo.ns_at(e->tick), e->status, e->data1, e->data2});
    }
    song.length_ns = tempo.ns_at(end_tick);
    song.format = SongFormat::midi;
    return song;
}

} // namespace zelvane::audio
