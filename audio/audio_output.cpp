// The SDL2 side of the sound card. Audio back ends print their own complaints on standard error
// when no device is there; while a device is looked for, standard error points at /dev/null.
#include "audio_output.h"

#include <SDL.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zelvane::audio {
namespace {

class QuietStderr {
  public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_;
};

constexpr Uint16 buffer_frames = 1024;

struct Opened {
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec have{};
};

Opened open_device(const AudioOutput::Request& request) {
    Opened opened;
    // SDL would otherwise turn Ctrl+C and SIGTERM into events nobody reads: the programs must
    // still end on them, and the command interpreter's handling while it waits must stand
    SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return opened;
    SDL_AudioSpec want{};
    want.freq = request.rate;
    want.format = request.format;
    want.channels = Uint8(request.channels);
    want.samples = buffer_frames;
    want.callback = request.fill;
    want.userdata = request.context;
    opened.device = SDL_OpenAudioDevice(nullptr, 0, &want, &opened.have,
                                        request.any_rate ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0);
    if (opened.device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return opened;
}

} // namespace

std::unique_ptr<AudioOutput> AudioOutput::open(const Request& request) {
    Opened opened;
    {
        QuietStderr quiet;
        opened = open_device(request);
        if (opened.device == 0) {
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
            opened = open_device(request);
            SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        }
    }
    if (opened.device == 0) return nullptr;
    const char* driver = SDL_GetCurrentAudioDriver();
    const bool silent = driver && SDL_strcmp(driver, "dummy") == 0;
    const int buffer_ms = opened.have.freq > 0 ? int(opened.have.samples * 1000 / opened.have.freq) + 1 : 0;
    return std::make_unique<AudioOutput>(Key{}, opened.device, opened.have.freq, silent, buffer_ms);
}

AudioOutput::~AudioOutput() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::resume() {
    SDL_PauseAudioDevice(device_, 0);
}
void AudioOutput::lock() {
    SDL_LockAudioDevice(device_);
}
void AudioOutput::unlock() {
    SDL_UnlockAudioDevice(device_);
}
bool AudioOutput::queue(const std::uint8_t* bytes, std::uint32_t size) {
    return SDL_QueueAudio(device_, bytes, size) == 0;
}
std::uint32_t AudioOutput::queued_bytes() const {
    return SDL_GetQueuedAudioSize(device_);
}

} // namespace zelvane::audio
