// The loudspeaker: SDL's callback renders each block straight into the device's buffer.  Audio
// back ends print their own complaints on standard error when no device is there; while one is
// looked for, standard error points at /dev/null.
#include "speaker.h"

#include "sound_renderer.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zelvane::display {

namespace {

// About 20 ms a block: the card's writes run 50 ms ahead of the clock, so a block never ends
// before the writes that fall into it are there.
constexpr Uint16 kBlockFrames = 1024;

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

void fill(void* context, Uint8* stream, int bytes) {
    auto* renderer = static_cast<audio::SoundRenderer*>(context);
    renderer->render({reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / sizeof(std::int16_t)});
}

} // namespace

struct Speaker::Parts {
    explicit Parts(Machine& machine) : renderer(machine) {}
    ~Parts() {
        if (device != 0) SDL_CloseAudioDevice(device); // the callback has stopped once this returns
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    audio::SoundRenderer renderer;
    SDL_AudioDeviceID device = 0;
};

Speaker::Speaker(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
Speaker::~Speaker() = default;

std::unique_ptr<Speaker> Speaker::open(Machine& machine) {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver || SDL_strcmp(driver, "dummy") == 0) {
        // nobody hears the dummy driver: the machine's clock keeps the time, nothing is emulated
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto parts = std::make_unique<Parts>(machine);
    SDL_AudioSpec want{};
    want.freq = audio::SoundRenderer::rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kBlockFrames;
    want.callback = fill;
    want.userdata = &parts->renderer;
    SDL_AudioSpec have{};
    parts->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0); // SDL converts to what the device takes
    if (parts->device == 0) return nullptr;
    SDL_PauseAudioDevice(parts->device, 0);
    return std::make_unique<Speaker>(std::move(parts));
}

} // namespace zelvane::display
