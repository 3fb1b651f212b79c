// The recording: the card played as real time reaches each block, every block appended to the
// file; libsndfile writes the WAV.
#include "recorder.h"

#include "zelvane/card_player.h"

#include <sndfile.h>

#include <optional>

namespace zelvane::drive {

namespace {

constexpr std::size_t kBlockFrames = 1024;

} // namespace

struct Recorder::Parts {
    Parts(Machine& m, SNDFILE* file)
        : out(file), player(std::in_place, m, fronts::PacedPlayer::Kind::Recording, kBlockFrames,
                            [this](std::span<const std::int16_t> stereo) {
                                sf_writef_short(out, stereo.data(), static_cast<sf_count_t>(stereo.size() / 2));
                            }) {}
    ~Parts() {
        player.reset(); // the last blocks are written before the file closes
        sf_close(out);
    }

    SNDFILE* out;
    std::optional<fronts::PacedPlayer> player;
};

Recorder::Recorder(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
Recorder::~Recorder() = default;

std::unique_ptr<Recorder> Recorder::start(Machine& machine, const std::string& wav_path, std::string* error) {
    SF_INFO info{};
    info.samplerate = fronts::CardPlayer::rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(wav_path.c_str(), SFM_WRITE, &info);
    if (!file) {
        if (error) *error = wav_path + ": " + sf_strerror(nullptr);
        return nullptr;
    }
    return std::make_unique<Recorder>(std::make_unique<Parts>(machine, file));
}

} // namespace zelvane::drive
