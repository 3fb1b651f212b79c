// The Creative Music File layout, in little-endian words:
//   0  "CTMF"                     4  version, minor byte then major (1.1)
//   6  offset of the instruments  8  offset of the music block
//  10  clock ticks per quarter note at the opening tempo
//  12  clock ticks per second, the unit of every delta time in the music block
//  14, 16, 18  offsets of the title, composer and remarks texts (NUL-terminated; 0 for none)
//  20  sixteen bytes, 1 for each MIDI channel the music block uses
//  36  number of instruments      38  the basic tempo: quarter notes per minute at the opening
//  40  the texts, then the instrument records, then the music block.
#include "midi/cmf_writer.h"

#include "midi/events.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zelvane::midi {
namespace {

constexpr std::size_t header_size = 40;
constexpr int fm_voices = 9;

std::uint32_t clock_tick(const Score& score, std::uint32_t tick) {
    return std::uint32_t(std::lround(seconds_at(score, tick) * cmf_clock_ticks_per_second));
}

struct Timed {
    std::uint32_t clock;
    Event event;
};

// Every part's messages, velocities scaled by the part's volume, merged by time with the releases
// first at each tick.
std::vector<Timed> merged_events(const Score& score) {
    std::vector<Timed> all;
    for (const Part& part : score.parts) {
        for (Event e : part_events(part)) {
            if ((e.status & 0xF0) == 0xB0) continue; // no channel volume or pan in this format
            if ((e.status & 0xF0) == 0x90) e.data2 = std::uint8_t(std::max(1, (e.data2 * part.volume + 63) / 127));
            all.push_back({clock_tick(score, e.tick), e});
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const Timed& a, const Timed& b) {
        if (a.clock != b.clock) return a.clock < b.clock;
        const bool a_off = (a.event.status & 0xF0) == 0x80;
        const bool b_off = (b.event.status & 0xF0) == 0x80;
        return a_off && !b_off;
    });
    return all;
}

} // namespace

std::vector<std::string> cmf_problems(const Score& score, std::span<const OplInstrument> instruments,
                                      const CmfText& text) {
    std::vector<std::string> found;
    auto report = [&](std::string what) { found.push_back(score.title + ": " + std::move(what)); };
    for (const Part& part : score.parts) {
        if (part.channel == percussion_channel) report(part.name + ": percussion channel in an FM song");
        if (part.program >= instruments.size()) report(part.name + ": no such instrument");
        for (const Note& note : part.notes)
            if (clock_tick(score, note.start_tick + note.length_ticks) <= clock_tick(score, note.start_tick))
                report(part.name + ": note at tick " + std::to_string(note.start_tick) + " shorter than a clock tick");
    }
    int sounding = 0;
    for (const Timed& t : merged_events(score)) {
        if ((t.event.status & 0xF0) == 0x90) {
            if (++sounding > fm_voices) {
                report("more notes at once than FM voices at clock tick " + std::to_string(t.clock));
                break;
            }
        } else if ((t.event.status & 0xF0) == 0x80) {
            --sounding;
        }
    }
    if (text.remarks.size() > 32) report("remarks longer than 32 bytes");
    if (instruments.size() > 128) report("more instruments than programs");
    return found;
}

Bytes write_cmf(const Score& score, std::span<const OplInstrument> instruments, const CmfText& text) {
    Bytes file(header_size, 0);
    file[0] = 'C', file[1] = 'T', file[2] = 'M', file[3] = 'F';
    set_le16(file, 4, 0x0101);

    const std::uint32_t us_per_quarter = score.tempo.empty() ? 500000 : score.tempo.front().us_per_quarter;
    set_le16(file, 10, std::uint16_t(std::lround(us_per_quarter / 1e6 * cmf_clock_ticks_per_second)));
    set_le16(file, 12, cmf_clock_ticks_per_second);
    auto put_string = [&](std::size_t field, const std::string& s) {
        if (s.empty()) return;
        set_le16(file, field, std::uint16_t(file.size()));
        put_text(file, s);
        file.push_back(0);
    };
    put_string(14, text.title);
    put_string(16, text.composer);
    put_string(18, text.remarks);
    for (const Part& part : score.parts)
        file[20 + (part.channel & 15)] = 1;
    set_le16(file, 36, std::uint16_t(instruments.size()));
    set_le16(file, 38, std::uint16_t(std::lround(60e6 / us_per_quarter)));

    set_le16(file, 6, std::uint16_t(file.size()));
    for (const OplInstrument& instrument : instruments) {
        const auto record = instrument_record(instrument);
        file.insert(file.end(), record.begin(), record.end());
    }

    set_le16(file, 8, std::uint16_t(file.size()));
    std::uint32_t now = 0;
    auto delta = [&](std::uint32_t clock) {
        put_varlen(file, clock - now);
        now = clock;
    };
    // melody mode: all FM voices play notes, none is set aside for the rhythm section
    const std::uint8_t first_channel = score.parts.empty() ? 0 : score.parts.front().channel & 15;
    delta(0);
    file.insert(file.end(), {std::uint8_t(0xB0 | first_channel), 0x67, 0x00});
    for (const Timed& t : merged_events(score)) {
        delta(t.clock);
        file.push_back(t.event.status);
        file.push_back(t.event.data1);
        if (t.event.size() == 2) file.push_back(t.event.data2);
    }
    delta(clock_tick(score, score.length_ticks));
    file.insert(file.end(), {0xFF, 0x2F, 0x00});
    return file;
}

} // namespace zelvane::midi
