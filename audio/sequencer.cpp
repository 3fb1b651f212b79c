// The sequencer: events are dispatched at the first frame at or after their time, and the chip
// renders in pieces that end where the next event is due.
#include "sequencer.h"

#include <algorithm>

namespace zelvane::audio {

Sequencer::Sequencer(OplChip& chip, int sample_rate) : chip_(chip), synth_(chip), sample_rate_(sample_rate) {}

std::int64_t Sequencer::sample_at(std::int64_t time_ns) const {
    return std::int64_t((__int128(time_ns) * sample_rate_ + 500'000'000) / 1'000'000'000);
}

void Sequencer::start(Song& song, int plays) {
    std::swap(song_, song);
    synth_.reset(song_.format, song_.instruments);
    next_ = 0;
    pass_frames_ = 0;
    length_frames_ = sample_at(song_.length_ns);
    plays_left_ = plays;
    playing_ = plays != 0 && song_.format != SongFormat::none && !song_.events.empty();
}

void Sequencer::stop() {
    synth_.all_notes_off();
    playing_ = false;
}

void Sequencer::reset_chip() {
    playing_ = false;
    chip_.reset();
}

std::int64_t Sequencer::frames_to_next() const {
    if (!playing_) return -1;
    const std::int64_t at = next_ < song_.events.size() ? sample_at(song_.events[next_].time_ns) : length_frames_;
    return std::max<std::int64_t>(0, at - pass_frames_);
}

void Sequencer::dispatch_due() {
    while (next_ < song_.events.size() && sample_at(song_.events[next_].time_ns) <= pass_frames_) {
        const SongEvent& e = song_.events[next_++];
        synth_.message(e.status, e.data1, e.data2);
    }
}

void Sequencer::finish_play() {
    if (plays_left_ > 0) --plays_left_;
    // a song with no length would start again at the same instant for ever
    if (plays_left_ == 0 || length_frames_ == 0) {
        stop();
        return;
    }
    synth_.restart();
    next_ = 0;
    pass_frames_ = 0;
}

template <typename Piece> void Sequencer::run(std::int64_t frames, Piece piece) {
    std::int64_t done = 0;
    while (done < frames) {
        std::int64_t length = frames - done;
        if (playing_) {
            dispatch_due();
            if (next_ == song_.events.size() && pass_frames_ >= length_frames_) {
                finish_play();
                continue;
            }
            const std::int64_t until =
                next_ < song_.events.size() ? sample_at(song_.events[next_].time_ns) : length_frames_;
            length = std::min(length, until - pass_frames_);
        }
        piece(done, length);
        done += length;
        pass_frames_ += length;
    }
}

void Sequencer::render(std::span<std::int16_t> stereo) {
    run(std::int64_t(stereo.size() / 2), [&](std::int64_t done, std::int64_t length) {
        chip_.generate(stereo.subspan(2 * std::size_t(done), 2 * std::size_t(length)));
    });
}

void Sequencer::advance(std::int64_t frames) {
    run(frames, [&](std::int64_t, std::int64_t length) { chip_.pass(length); });
}

} // namespace zelvane::audio
