// The cost of the music: each song played as a session's sound card plays it (the sequencer's
// writes stamped, then rendered by the card's renderer at the chip's rate in the blocks an audio
// callback asks for), timed against the song's own length in real time. The figure is the share
// of one core that playback takes, beside the chip emulated with one key held for as long,
// measured in the same run, so the sequencer's and the renderer's own part shows.
#include "zelvane/test/bench_line.h"
#include "fm_renderer.h"
#include "nuked_chip.h"
#include "opl_voices.h"
#include "sequencer.h"
#include "song.h"
#include "song_file.h"
#include "stamping_chip.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace zelvane::audio;

namespace {

constexpr int rate = zelvane::kChipRate;
constexpr std::size_t block_frames = 1024; // what the device asks for at a time
constexpr int repeats = 5;
constexpr double target_percent = 3.0;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of a few runs of rendering `frames` frames.
template <typename Render> double best_time(long frames, Render render) {
    std::vector<std::int16_t> block(2 * block_frames);
    double best = 1e30;
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        render(frames, block);
        best = std::min(best, seconds_since(start));
    }
    return best;
}

double song_seconds(const std::string& path, Song& song) {
    auto buffer = std::make_unique<std::array<std::uint8_t, song_buffer_bytes>>();
    if (!read_song_file(path.c_str(), *buffer)) return 0;
    song = read_song(*buffer);
    return double(song.length_ns) / 1e9;
}

} // namespace

int main() {
    std::vector<std::string> songs;
    for (const char* name : {"ch.dat", "xm.dat", "at.dat"})
        if (std::filesystem::exists(name)) songs.push_back(name);
    for (const char* name : {"two_parts.mid", "drums.mid", "tempo_change.mid"}) {
        const std::string path = std::string(AUDIO_FIXTURE_DIR) + "/" + name;
        if (std::filesystem::exists(path)) songs.push_back(path);
    }
    if (songs.empty()) {
        std::printf("no songs found\n");
        return 1;
    }

    double worst = 0;
    for (const std::string& path : songs) {
        Song probe;
        const double seconds = song_seconds(path, probe);
        if (seconds <= 0) {
            std::printf("%-18s not a song, passed over\n", std::filesystem::path(path).filename().c_str());
            continue;
        }
        const long frames = long(seconds * rate);
        const double with_song = best_time(frames, [&](long total, std::vector<std::int16_t>& block) {
            Song song;
            song_seconds(path, song);
            StampingChip port;
            Sequencer sequencer(port, rate);
            FmRenderer chip;
            sequencer.start(song, 1);
            for (long done = 0; done < total; done += long(block_frames)) {
                sequencer.advance(long(block_frames));
                chip.render(block, std::uint64_t(done), port);
            }
        });
        const double chip_alone = best_time(frames, [&](long total, std::vector<std::int16_t>& block) {
            NukedChip chip(rate);
            OplVoices voices(chip);
            voices.initialise();
            // a key held down keeps the chip from resting
            voices.key_on(0, opl_pitch(60));
            for (long done = 0; done < total; done += long(block_frames))
                chip.generate(block);
        });
        const double percent = 100.0 * with_song / seconds;
        worst = std::max(worst, percent);
        std::printf("%-18s %6.1f s of music in %7.1f ms: %5.2f%% of a core; the emulated chip alone %5.2f%%, "
                    "the song %.2f times that\n",
                    std::filesystem::path(path).filename().c_str(), seconds, 1000 * with_song, percent,
                    100.0 * chip_alone / seconds, with_song / chip_alone);
        zelvane::test::bench_line("music_" + std::filesystem::path(path).filename().string(), percent, "%core",
                                  100.0 * chip_alone / seconds, "%core",
                                  "the emulated chip alone for as long, one key held");
    }
    std::printf("music playback: at most %.2f%% of a core against a target of at most %.0f%%: %s\n", worst,
                target_percent, worst <= target_percent ? "met" : "NOT met");
    return 0;
}
