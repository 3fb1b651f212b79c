// zelvane-song2wav IN OUT.wav [SECONDS]: renders a song file offline through the same sequencer
// and the same chip code that play it in a session: the sequencer's writes are stamped as the
// FM port stamps them and rendered by the card's renderer at the chip's rate (49,716 Hz). Without
// SECONDS it renders one play and the release that follows; with SECONDS the song repeats as
// playsong(-1, ...) has it, for that long.
#include "fm_renderer.h"
#include "sequencer.h"
#include "song.h"
#include "song_file.h"
#include "stamping_chip.h"

#include <sndfile.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace zelvane::audio;

namespace {

constexpr int rate = zelvane::kChipRate;
constexpr double release_tail_seconds = 2.0;
constexpr std::size_t block_frames = 1024;

struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

int fail(const char* what, const char* name) {
    std::fprintf(stderr, "zelvane-song2wav: %s: %s\n", name, what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: zelvane-song2wav IN OUT.wav [SECONDS]\n");
        return 2;
    }
    const double seconds = argc == 4 ? std::atof(argv[3]) : 0.0;
    if (argc == 4 && !(seconds > 0.0)) return fail("SECONDS must be a positive number", argv[3]);

    auto buffer = std::make_unique<std::array<std::uint8_t, song_buffer_bytes>>();
    if (!read_song_file(argv[1], *buffer)) return fail("cannot be read, or is over 60000 bytes", argv[1]);
    Song song = read_song(*buffer);
    if (song.format == SongFormat::none) return fail("neither a Standard MIDI File nor a Creative Music File", argv[1]);
    const double song_seconds = double(song.length_ns) / 1e9;

    StampingChip port;
    Sequencer sequencer(port, rate);
    sequencer.start(song, seconds > 0.0 ? -1 : 1);
    FmRenderer chip;
    const auto frames = long((seconds > 0.0 ? seconds : song_seconds + release_tail_seconds) * rate);

    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    std::unique_ptr<SNDFILE, SndfileCloser> out(sf_open(argv[2], SFM_WRITE, &info));
    if (!out) return fail(sf_strerror(nullptr), argv[2]);

    std::vector<std::int16_t> block(2 * block_frames);
    for (long done = 0; done < frames;) {
        const long piece = std::min<long>(frames - done, long(block_frames));
        const auto samples = std::span(block).first(std::size_t(2 * piece));
        // the song runs ahead of the chip, as the music library keeps it ahead of the card
        sequencer.advance(piece);
        chip.render(samples, std::uint64_t(done), port);
        if (sf_writef_short(out.get(), block.data(), piece) != piece) return fail(sf_strerror(out.get()), argv[2]);
        done += piece;
    }
    std::printf("%s: %.1f s song, %.1f s written to %s\n", argv[1], song_seconds, double(frames) / rate, argv[2]);
    return 0;
}
