// Creative Music Files. Offsets in the header are from the file's start; a block that runs past
// the buffer is cut at its end.
#include "cmf.h"

#include "midi_track.h"

#include <algorithm>
#include "zelvane/little_endian.h"

namespace zelvane::audio {
namespace {

constexpr std::size_t header_size = 40;
constexpr std::size_t record_size = 16;
constexpr std::size_t max_instruments = 128; // as many as there are programs

} // namespace

FmPatch cmf_instrument(std::span<const std::uint8_t, 16> r) {
    return FmPatch{
        .modulator = {r[0], r[2], r[4], r[6], std::uint8_t(r[8] & 7)},
        .carrier = {r[1], r[3], r[5], r[7], std::uint8_t(r[9] & 7)},
        .feedback_connection = std::uint8_t(r[10] & 0x0F),
        .note_offset = 0,
    };
}

Song read_cmf(std::span<const std::uint8_t> bytes) {
    Song song;
    if (bytes.size() < header_size || !std::equal(bytes.begin(), bytes.begin() + 4, "CTMF")) return song;
    const bool version_1_0 = bytes[4] == 0 && bytes[5] == 1;
    const std::size_t instruments_at = le16(bytes, 6);
    const std::size_t music_at = le16(bytes, 8);
    const std::uint16_t ticks_per_second = le16(bytes, 12);
    const std::size_t count = std::min(version_1_0 ? std::size_t(bytes[36]) : le16(bytes, 36), max_instruments);
    if (ticks_per_second == 0 || music_at >= bytes.size()) return song;

    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = instruments_at + i * record_size;
        if (at + record_size > bytes.size()) break;
        song.instruments.push_back(cmf_instrument(bytes.subspan(at).first<record_size>()));
    }

    const auto ns_at = [&](std::uint64_t tick) {
        const __int128 ns = (__int128(tick) * 1'000'000'000 + ticks_per_second / 2) / ticks_per_second;
        return ns > max_song_time_ns ? max_song_time_ns : std::int64_t(ns);
    };
    // the music block carries no tempo of its own: its ticks are clock ticks
    const Track track = read_track(bytes.subspan(music_at));
    for (const TrackEvent& e : track.events)
        if (e.status != 0xFF) song.events.push_back({ns_at(e.tick), e.status, e.data1, e.data2});
    song.length_ns = ns_at(track.end_tick);
    song.format = SongFormat::music_file;
    return song;
}

} // namespace zelvane::audio
