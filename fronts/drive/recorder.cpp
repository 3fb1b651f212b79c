// The recording: a thread renders the card block by block as real time reaches each block and
// appends it to the file; libsndfile writes the WAV.
#include "recorder.h"

#include "sound_renderer.h"

#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace zelvane::drive {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kBlockFrames = 1024;
constexpr auto kNap = std::chrono::milliseconds(5);
// A program that holds the FM port but has not yet written what falls into the next block (a busy
// machine kept its thread from running) is waited for this long at most, so the recording has
// every write at its stamp however the programs were scheduled.
constexpr auto kLatecomerWait = std::chrono::milliseconds(250);

} // namespace

struct Recorder::Parts {
    Parts(Machine& m, SNDFILE* file) : machine(m), renderer(m), out(file) {}
    ~Parts() {
        stop = true;
        if (thread.joinable()) thread.join();
        sf_close(out);
    }

    // Every block whose start real time has reached: like a device's buffer, a block is made
    // before it is heard, so nothing pushed lands earlier than the moment it was pushed.
    void catch_up() {
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
        const auto due = static_cast<std::uint64_t>(seconds * audio::SoundRenderer::rate);
        while (rendered <= due) {
            const std::uint64_t block_end = machine.hardware.sound.clock.load() + kBlockFrames;
            for (const auto give_up = Clock::now() + kLatecomerWait;
                 fm_behind(machine, block_end) && Clock::now() < give_up && !stop;)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            renderer.render(block);
            sf_writef_short(out, block.data(), kBlockFrames);
            rendered += kBlockFrames;
        }
    }

    void run() {
        while (!stop) {
            catch_up();
            std::this_thread::sleep_for(kNap);
        }
        catch_up();
    }

    Machine& machine;
    audio::SoundRenderer renderer;
    SNDFILE* out;
    std::vector<std::int16_t> block = std::vector<std::int16_t>(2 * kBlockFrames);
    Clock::time_point started = Clock::now();
    std::uint64_t rendered = 0;
    std::atomic<bool> stop{false};
    std::thread thread;
};

Recorder::Recorder(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

Recorder::~Recorder() = default;

std::unique_ptr<Recorder> Recorder::start(Machine& machine, const std::string& wav_path, std::string* error) {
    SF_INFO info{};
    info.samplerate = audio::SoundRenderer::rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(wav_path.c_str(), SFM_WRITE, &info);
    if (!file) {
        if (error) *error = wav_path + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    auto parts = std::make_unique<Parts>(machine, file);
    Parts* p = parts.get();
    p->thread = std::thread([p] { p->run(); });
    return std::make_unique<Recorder>(std::move(parts));
}

} // namespace zelvane::drive
