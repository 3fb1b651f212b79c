// Sound effects through the machine's sample channel: the file is read whole by libsndfile (any
// channel count is mixed down to one), pushed as the ring makes room, and waited for until the
// card has played the last frame.  With nobody playing the card the machine's clock plays it:
// in real time, or at once when the machine runs at full speed.
#include "sound_effect.h"

#include <zelvane/machine.h>

#include <dos.h>
#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zelvane::audio {
namespace {

constexpr auto poll_every = std::chrono::milliseconds(5);

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

} // namespace

// The file as DOS opened data files, letter case aside; mono frames, or why not.
std::string load_wav_file(const char* name, Sound& sound) {
    std::FILE* file = dos_fopen(name, "rb");
    if (!file) return std::string(name) + ": " + std::strerror(errno);
    SF_INFO info{};
    // libsndfile reads from the descriptor and closes it with the file
    std::unique_ptr<SNDFILE, SndfileCloser> in(sf_open_fd(dup(fileno(file)), SFM_READ, &info, 1));
    std::fclose(file);
    if (!in) return std::string(name) + ": " + sf_strerror(nullptr);
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV || info.channels < 1 || info.samplerate < 1000 ||
        info.samplerate > 192000)
        return std::string(name) + ": not a WAV sound";
    std::vector<std::int16_t> interleaved(std::size_t(info.frames) * std::size_t(info.channels));
    const sf_count_t got = sf_readf_short(in.get(), interleaved.data(), info.frames);
    if (got <= 0) return std::string(name) + ": no sound in it";
    sound.rate = std::uint32_t(info.samplerate);
    sound.frames.resize(std::size_t(got));
    for (std::size_t f = 0; f < sound.frames.size(); ++f) {
        int sum = 0;
        for (int c = 0; c < info.channels; ++c)
            sum += interleaved[f * std::size_t(info.channels) + std::size_t(c)];
        sound.frames[f] = std::int16_t(sum / info.channels);
    }
    return {};
}

namespace {

// The machine's clock plays what nobody else does, from `since` on.
void play_by_the_clock(Machine& m, std::chrono::steady_clock::time_point since, std::uint64_t first) {
    SampleChannel& channel = m.hardware.sound.samples;
    const std::uint64_t written = channel.written.load();
    std::uint64_t due = written;
    if (m.hardware.time_scale.load() > 0) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
        due = std::min(written, first + std::uint64_t(seconds * channel.rate.load() / m.hardware.time_scale.load()));
    }
    if (due > channel.played.load()) channel.played.store(due);
}

} // namespace

std::string play_wav_file(const char* name) {
    if (!name || !*name) return "no file named";
    Sound sound;
    if (std::string problem = load_wav_file(name, sound); !problem.empty()) return problem;

    Machine& m = machine();
    if (!samples_claim(m, sound.rate)) return std::string(name) + ": the sound channel is in use";
    auto since = std::chrono::steady_clock::now();
    std::uint64_t clock_first = 0;
    bool played_by_clock = false;
    std::size_t pushed = 0;
    while (pushed < sound.frames.size() || samples_unplayed(m) > 0) {
        check_power();
        pushed += samples_push(m, sound.frames.data() + pushed, sound.frames.size() - pushed);
        if (sound_player_present(m)) {
            played_by_clock = false;
        } else {
            if (!played_by_clock) {
                // the clock takes over from where the player left off
                since = std::chrono::steady_clock::now();
                clock_first = m.hardware.sound.samples.played.load();
                played_by_clock = true;
            }
            play_by_the_clock(m, since, clock_first);
            if (samples_unplayed(m) == 0 && pushed == sound.frames.size()) break;
        }
        std::this_thread::sleep_for(poll_every);
    }
    samples_release(m);
    return {};
}

} // namespace zelvane::audio
