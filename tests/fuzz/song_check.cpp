// The song checks: the song's own promises first, then two ways of playing it on a chip that
// refuses a register outside the OPL3's two sets.
#include "song_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fm_synth.h"
#include "opl_chip.h"
#include "sequencer.h"

namespace fuzz {

namespace {

using namespace zelvane::audio;

[[noreturn]] void fault(const char* what, const char* message, long long value) {
    std::fprintf(stderr, "%s: %s (%lld)\n", what, message, value);
    std::abort();
}

class CheckingChip final : public OplChip {
  public:
    explicit CheckingChip(const char* what) : what_(what) {}
    void write(std::uint16_t reg, std::uint8_t) override {
        if (reg > 0x1FF) fault(what_, "a write to a register the chip does not have", reg);
    }
    void generate(std::span<std::int16_t> stereo) override {
        std::fill(stereo.begin(), stereo.end(), std::int16_t{0});
        frames_ += static_cast<std::int64_t>(stereo.size() / 2);
    }
    void reset() override {}

    std::int64_t frames() const { return frames_; }

  private:
    const char* what_;
    std::int64_t frames_ = 0;
};

constexpr int kRate = 48000;
constexpr std::size_t kBlockFrames = 512;
constexpr int kBlocks = 32;

} // namespace

void check_and_play(const Song& song, SongFormat read_as, const char* what) {
    if (song.format != SongFormat::none && song.format != read_as) fault(what, "the song changed its kind", 0);
    if (song.format == SongFormat::none && !song.events.empty()) fault(what, "silence with events", 0);
    if (song.length_ns < 0 || song.length_ns > max_song_time_ns) fault(what, "length out of range", song.length_ns);
    std::int64_t previous = 0;
    for (const SongEvent& e : song.events) {
        if (e.time_ns < previous) fault(what, "events out of time order", e.time_ns);
        if (e.time_ns > song.length_ns) fault(what, "an event after the song's end", e.time_ns);
        if (e.status < 0x80 || e.status > 0xEF) fault(what, "not a channel message", e.status);
        if (e.data1 > 0x7F || e.data2 > 0x7F) fault(what, "a data byte with its top bit set", e.data1 << 8 | e.data2);
        previous = e.time_ns;
    }

    CheckingChip chip(what);
    FmSynth synth(chip);
    synth.reset(song.format, song.instruments);
    for (const SongEvent& e : song.events)
        synth.message(e.status, e.data1, e.data2);
    synth.all_notes_off();
    synth.restart();

    Song copy = song;
    CheckingChip rendering(what);
    Sequencer sequencer(rendering, kRate);
    sequencer.start(copy, -1);
    std::array<std::int16_t, 2 * kBlockFrames> block{};
    for (int i = 0; i < kBlocks; ++i)
        sequencer.render(block);
    // every block is filled whole by the chip, whether the song plays on, starts again or has ended
    if (rendering.frames() != std::int64_t(kBlocks) * kBlockFrames)
        fault(what, "the chip rendered a different number of frames", rendering.frames());
    sequencer.stop();
}

} // namespace fuzz
