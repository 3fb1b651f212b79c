// A reader of Creative Music Files written for the tests from the format's published layout:
// the header's fields, the 16-byte instrument records and the music block's events.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>
#include "zelvane/little_endian.h"

namespace cmf {

struct Operator {
    bool tremolo, vibrato, sustaining, key_scale_rate;
    int multiple, key_scale_level, level, attack, decay, sustain, release, wave;
};

struct Instrument {
    Operator modulator, carrier;
    int feedback;
    bool additive;
    std::array<std::uint8_t, 5> padding;
};

struct Event {
    std::uint32_t clock = 0; // absolute, in clock ticks
    std::uint8_t status = 0;
    std::vector<std::uint8_t> data;
};

struct File {
    std::uint16_t version = 0, instrument_offset = 0, music_offset = 0;
    std::uint16_t ticks_per_quarter = 0, ticks_per_second = 0;
    std::uint16_t title_offset = 0, composer_offset = 0, remarks_offset = 0;
    std::array<std::uint8_t, 16> channel_in_use{};
    std::uint16_t instrument_count = 0, basic_tempo = 0;
    std::string title, composer, remarks;
    std::vector<Instrument> instruments;
    std::vector<Event> events;
    bool ended = false; // the music block closed with the end-of-track meta event
    std::string error;
};

inline Operator operator_from(std::uint8_t characteristic, std::uint8_t level, std::uint8_t attack_decay,
                              std::uint8_t sustain_release, std::uint8_t wave) {
    return Operator{bool(characteristic & 0x80),
                    bool(characteristic & 0x40),
                    bool(characteristic & 0x20),
                    bool(characteristic & 0x10),
                    characteristic & 0x0F,
                    level >> 6,
                    level & 0x3F,
                    attack_decay >> 4,
                    attack_decay & 0x0F,
                    sustain_release >> 4,
                    sustain_release & 0x0F,
                    wave & 0x03};
}

inline File read(std::span<const std::uint8_t> b) {
    File f;
    if (b.size() < 40 || std::string(b.begin(), b.begin() + 4) != "CTMF") {
        f.error = "no header";
        return f;
    }
    zelvane::read_le16s(b, 4, f.version, f.instrument_offset, f.music_offset, f.ticks_per_quarter, f.ticks_per_second,
                        f.title_offset, f.composer_offset, f.remarks_offset);
    for (int i = 0; i < 16; ++i)
        f.channel_in_use[i] = b[20 + i];
    zelvane::read_le16s(b, 36, f.instrument_count, f.basic_tempo);
    auto text = [&](std::uint16_t offset) {
        std::string s;
        if (offset == 0) return s;
        for (std::size_t i = offset; i < b.size() && b[i] != 0; ++i)
            s.push_back(char(b[i]));
        return s;
    };
    f.title = text(f.title_offset);
    f.composer = text(f.composer_offset);
    f.remarks = text(f.remarks_offset);
    if (f.instrument_offset + 16u * f.instrument_count > b.size()) {
        f.error = "instruments past the end";
        return f;
    }
    for (int i = 0; i < f.instrument_count; ++i) {
        const std::uint8_t* r = &b[f.instrument_offset + 16 * i];
        f.instruments.push_back(Instrument{operator_from(r[0], r[2], r[4], r[6], r[8]),
                                           operator_from(r[1], r[3], r[5], r[7], r[9]),
                                           (r[10] >> 1) & 7,
                                           bool(r[10] & 1),
                                           {r[11], r[12], r[13], r[14], r[15]}});
    }
    std::size_t at = f.music_offset;
    std::uint32_t clock = 0;
    std::uint8_t running = 0;
    while (at < b.size() && !f.ended) {
        std::uint32_t delta = 0;
        for (int i = 0;; ++i) {
            if (at >= b.size() || i == 4) {
                f.error = "bad delta time";
                return f;
            }
            const std::uint8_t c = b[at++];
            delta = delta << 7 | (c & 0x7F);
            if (!(c & 0x80)) break;
        }
        clock += delta;
        Event e;
        e.clock = clock;
        std::uint8_t status = b[at];
        if (status & 0x80)
            ++at;
        else
            status = running;
        e.status = status;
        if (status == 0xFF) {
            const std::uint8_t type = b[at++];
            const std::uint8_t len = b[at++];
            e.data = {type};
            e.data.insert(e.data.end(), b.begin() + at, b.begin() + at + len);
            at += len;
            if (type == 0x2F) f.ended = true;
        } else {
            running = status;
            const int n = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            e.data.assign(b.begin() + at, b.begin() + at + n);
            at += n;
        }
        f.events.push_back(std::move(e));
    }
    if (!f.ended)
        f.error = "music block without end";
    else if (at != b.size())
        f.error = "bytes after the music block";
    return f;
}

} // namespace cmf
