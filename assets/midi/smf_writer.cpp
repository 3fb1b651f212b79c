// The Standard MIDI File layout: "MThd" with format, track count and ticks per quarter note, then
// "MTrk" chunks of delta-timed events, each closed by the end-of-track meta event.
#include "midi/smf_writer.h"

#include "midi/events.h"

#include <bit>

namespace zelvane::midi {
namespace {

class TrackWriter {
  public:
    void meta(std::uint32_t tick, std::uint8_t type, const Bytes& data) {
        delta(tick);
        body_.push_back(0xFF);
        body_.push_back(type);
        put_varlen(body_, std::uint32_t(data.size()));
        body_.insert(body_.end(), data.begin(), data.end());
    }
    void name(std::string_view text) { meta(0, 0x03, Bytes(text.begin(), text.end())); }
    void event(const Event& e) {
        delta(e.tick);
        body_.push_back(e.status);
        body_.push_back(e.data1);
        if (e.size() == 2) body_.push_back(e.data2);
    }
    void end(std::uint32_t tick) { meta(tick, 0x2F, {}); }

    void append_to(Bytes& file) const {
        put_text(file, "MTrk");
        put_be32(file, std::uint32_t(body_.size()));
        file.insert(file.end(), body_.begin(), body_.end());
    }

  private:
    void delta(std::uint32_t tick) {
        put_varlen(body_, tick - now_);
        now_ = tick;
    }
    Bytes body_;
    std::uint32_t now_ = 0;
};

} // namespace

Bytes write_smf(const Score& score) {
    Bytes file;
    put_text(file, "MThd");
    put_be32(file, 6);
    put_be16(file, 1);
    put_be16(file, std::uint16_t(1 + score.parts.size()));
    put_be16(file, score.ticks_per_quarter);

    TrackWriter conductor;
    conductor.name(score.title);
    const auto unit_power = std::uint8_t(std::countr_zero(unsigned(score.beat_unit)));
    conductor.meta(0, 0x58, {score.beats_per_bar, unit_power, 24, 8});
    for (const TempoChange& change : score.tempo) {
        const std::uint32_t us = change.us_per_quarter;
        conductor.meta(change.tick, 0x51, {std::uint8_t(us >> 16), std::uint8_t(us >> 8), std::uint8_t(us)});
    }
    conductor.end(score.length_ticks);
    conductor.append_to(file);

    for (const Part& part : score.parts) {
        TrackWriter track;
        track.name(part.name);
        for (const Event& e : part_events(part))
            track.event(e);
        track.end(score.length_ticks);
        track.append_to(file);
    }
    return file;
}

} // namespace zelvane::midi
