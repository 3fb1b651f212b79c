// Small song files made byte by byte for the tests: Standard MIDI Files and Creative Music Files.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>
#include "zelvane/little_endian.h"

namespace zelvane::audio::test {

using Bytes = std::vector<std::uint8_t>;

inline void append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

inline Bytes vlq(std::uint32_t value) {
    Bytes out{std::uint8_t(value & 0x7F)};
    while (value >>= 7)
        out.insert(out.begin(), std::uint8_t(0x80 | (value & 0x7F)));
    return out;
}

// One event: its delta time, then its bytes as they stand in the file.
inline Bytes ev(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
    Bytes out = vlq(delta);
    out.insert(out.end(), bytes);
    return out;
}
inline Bytes tempo(std::uint32_t delta, std::uint32_t us_per_quarter) {
    return ev(delta, {0xFF, 0x51, 0x03, std::uint8_t(us_per_quarter >> 16), std::uint8_t(us_per_quarter >> 8),
                      std::uint8_t(us_per_quarter)});
}
inline Bytes end_of_track(std::uint32_t delta) {
    return ev(delta, {0xFF, 0x2F, 0x00});
}

inline Bytes be32(std::uint32_t v) {
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

// An MTrk chunk of the events, with end of track added unless `open` is set.
inline Bytes track(const std::vector<Bytes>& events, bool open = false) {
    Bytes body;
    for (const Bytes& e : events)
        append(body, e);
    if (!open) append(body, end_of_track(0));
    Bytes out{'M', 'T', 'r', 'k'};
    append(out, be32(std::uint32_t(body.size())));
    append(out, body);
    return out;
}

inline Bytes smf(std::uint16_t format, std::uint16_t division, const std::vector<Bytes>& tracks,
                 int declared_tracks = -1) {
    const auto count = std::uint16_t(declared_tracks < 0 ? int(tracks.size()) : declared_tracks);
    Bytes out{'M',
              'T',
              'h',
              'd',
              0,
              0,
              0,
              6,
              std::uint8_t(format >> 8),
              std::uint8_t(format),
              std::uint8_t(count >> 8),
              std::uint8_t(count),
              std::uint8_t(division >> 8),
              std::uint8_t(division)};
    for (const Bytes& t : tracks)
        append(out, t);
    return out;
}

using Record = std::array<std::uint8_t, 16>;

// A version 1.1 file: the 40-byte header, the instrument records, then the music block.
inline Bytes cmf(std::uint16_t ticks_per_second, const std::vector<Record>& instruments,
                 std::initializer_list<Bytes> music) {
    Bytes out(40, 0);
    out[0] = 'C', out[1] = 'T', out[2] = 'M', out[3] = 'F';
    out[4] = 0x01, out[5] = 0x01;
    const std::size_t instruments_at = out.size();
    const std::size_t music_at = instruments_at + 16 * instruments.size();
    zelvane::set_le16(out, 6, std::uint16_t(instruments_at));
    zelvane::set_le16(out, 8, std::uint16_t(music_at));
    out[10] = 48;
    zelvane::set_le16(out, 12, ticks_per_second);
    out[36] = std::uint8_t(instruments.size());
    for (const Record& r : instruments)
        out.insert(out.end(), r.begin(), r.end());
    for (const Bytes& e : music)
        append(out, e);
    append(out, end_of_track(0));
    return out;
}

} // namespace zelvane::audio::test
