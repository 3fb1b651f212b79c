// The player that runs from the audio output: it hands the song's messages to the FM synth at
// their sample times and has the chip fill the samples between them, so playback is timed by the
// samples produced, never by the wall clock.
#pragma once

#include "fm_synth.h"
#include "opl_chip.h"
#include "song.h"

#include <cstdint>
#include <span>

namespace zelvane::audio {

class Sequencer {
  public:
    Sequencer(OplChip& chip, int sample_rate);

    // Plays `song` `plays` times from its start (a negative count: without end; 0: not at all).
    // The song is swapped in: `song` comes back holding the previous one, so that its memory is
    // given back by the caller rather than inside the audio callback.
    void start(Song& song, int plays);
    // Ends playback with every note of every channel off at once.
    void stop();
    // Every register back to its power-on value, nothing playing.
    void reset_chip();
    // The next stereo.size() / 2 frames of output.
    void render(std::span<std::int16_t> stereo);
    // The song moved on by `frames` frames without making samples: for a chip that only takes
    // the writes with their times (the machine's FM port).
    void advance(std::int64_t frames);

    bool playing() const { return playing_; }
    // Frames until the next event is due, or the play ends; negative while nothing plays.
    std::int64_t frames_to_next() const;

  private:
    std::int64_t sample_at(std::int64_t time_ns) const;
    void dispatch_due();
    void finish_play();
    // Runs the song for `frames` frames; `piece(n)` is told of each stretch between two events.
    template <typename Piece> void run(std::int64_t frames, Piece piece);

    OplChip& chip_;
    FmSynth synth_;
    int sample_rate_;
    Song song_;
    bool playing_ = false;
    int plays_left_ = 0; // negative: without end
    std::size_t next_ = 0;
    std::int64_t pass_frames_ = 0; // frames since the current play began
    std::int64_t length_frames_ = 0;
};

} // namespace zelvane::audio
