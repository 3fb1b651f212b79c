// A reader of Standard MIDI Files written for the tests from the file format's published layout,
// sharing nothing with the writer: header, tracks, events with absolute ticks, and the length
// in seconds through the tempo map.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace smf {

struct Event {
    std::uint32_t tick = 0;
    std::uint8_t status = 0;    // 0xFF for a meta event
    std::uint8_t meta_type = 0; // for meta events
    // The bytes after the status: a meta event's payload, or the one or two data bytes of a
    // channel message.
    std::vector<std::uint8_t> data;
};

struct Track {
    std::vector<Event> events;
};

struct File {
    std::uint16_t format = 0;
    std::uint16_t division = 0;
    std::vector<Track> tracks;
    std::string error; // empty when the whole file was read
};

// Reads n bytes, highest first: 01 E0 gives 480. The caller makes sure that they lie inside b, and
// n may be at most 4 for the result to fit.
inline std::uint32_t be(std::span<const std::uint8_t> b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | b[at + i];
    return v;
}

inline File read(std::span<const std::uint8_t> b) {
    File f;
    // Returns the file with the tracks read so far still in it, so callers have to look at error
    // before they use the rest.
    auto fail = [&](std::string why) {
        f.error = std::move(why);
        return f;
    };
    if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd" || be(b, 4, 4) != 6) return fail("no header");
    f.format = std::uint16_t(be(b, 8, 2));
    const std::uint32_t count = be(b, 10, 2);
    f.division = std::uint16_t(be(b, 12, 2));
    std::size_t at = 14;
    for (std::uint32_t t = 0; t < count; ++t) {
        if (at + 8 > b.size() || std::string(b.begin() + at, b.begin() + at + 4) != "MTrk") return fail("no track");
        const std::size_t end = at + 8 + be(b, at + 4, 4);
        if (end > b.size()) return fail("track past the end of the file");
        at += 8;
        Track track;
        std::uint32_t tick = 0;
        std::uint8_t running = 0;
        bool ended = false;
        while (at < end && !ended) {
            std::uint32_t delta = 0;
            // Seven bits a byte, highest group first, the top bit set on all but the last: 81 48
            // gives 1 * 128 + 72 = 200. A fifth byte is refused.
            for (int i = 0;; ++i) {
                if (at >= end || i == 4) return fail("bad delta time");
                const std::uint8_t c = b[at++];
                delta = delta << 7 | (c & 0x7F);
                if (!(c & 0x80)) break;
            }
            tick += delta;
            Event e;
            e.tick = tick;
            // A byte without the top bit is already data under running status, so at stays on it
            // and the last channel status is used again.
            std::uint8_t status = b[at];
            if (status & 0x80)
                ++at;
            else if (running)
                status = running;
            else
                return fail("data without status");
            e.status = status;
            if (status == 0xFF) {
                e.meta_type = b[at++];
                std::uint32_t len = 0;
                while (b[at] & 0x80)
                    len = len << 7 | (b[at++] & 0x7F);
                len = len << 7 | b[at++];
                e.data.assign(b.begin() + at, b.begin() + at + len);
                at += len;
                if (e.meta_type == 0x2F) ended = true;
            } else if (status == 0xF0 || status == 0xF7) {
                return fail("system exclusive not expected");
            } else {
                running = status;
                // Program change and channel pressure carry one data byte, the other channel
                // messages two.
                const int n = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
                e.data.assign(b.begin() + at, b.begin() + at + n);
                at += n;
            }
            track.events.push_back(std::move(e));
        }
        if (!ended) return fail("track without end");
        if (at != end) return fail("bytes after the end of a track");
        f.tracks.push_back(std::move(track));
    }
    return f;
}

// Tempo changes from every track, by tick (microseconds per quarter note).
inline std::map<std::uint32_t, std::uint32_t> tempo_map(const File& f) {
    // Keyed by tick, so of two changes on one tick the later one read wins. The bytes 09 27 C0
    // give 600000.
    std::map<std::uint32_t, std::uint32_t> map;
    for (const Track& t : f.tracks)
        for (const Event& e : t.events)
            if (e.status == 0xFF && e.meta_type == 0x51 && e.data.size() == 3)
                map[e.tick] = std::uint32_t(e.data[0]) << 16 | e.data[1] << 8 | e.data[2];
    return map;
}

inline double seconds(const File& f, std::uint32_t tick) {
    double s = 0;
    std::uint32_t last = 0;
    double us = 500000;
    for (const auto& [at, tempo] : tempo_map(f)) {
        if (at >= tick) break;
        s += (at - last) * us / 1e6 / f.division;
        last = at;
        us = tempo;
    }
    return s + (tick - last) * us / 1e6 / f.division;
}

// Deltas add up along a track, so its last event stands for its end; a file without events gives
// 0.
inline std::uint32_t end_tick(const File& f) {
    std::uint32_t end = 0;
    for (const Track& t : f.tracks)
        if (!t.events.empty()) end = std::max(end, t.events.back().tick);
    return end;
}

} // namespace smf
