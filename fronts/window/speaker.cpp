// The loudspeaker: SDL's callback renders each block straight into the device's buffer.  Once the
// card has rested for a while the device is closed (SDL's audio thread runs on while a device is
// only paused) and the machine's clock keeps the time, so a silent session costs nothing; the
// first write or sample opens it again, mostly well inside the writes' lead.  Audio back ends print their own
// complaints on standard error when no device is there; while one is looked for, standard error points at
// /dev/null.
#include "speaker.h"

#include "zelvane/card_player.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace zelvane::display {

namespace {

// About 20 ms a block: the card's writes run 50 ms ahead of the clock, so a block never ends
// before the writes that fall into it are there.
constexpr Uint16 kBlockFrames = 1024;
// How often the watch looks whether the card has rested long enough for the device to close.
constexpr auto kAwakeLook = std::chrono::milliseconds(100);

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
    auto* player = static_cast<fronts::CardPlayer*>(context);
    player->render({reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / sizeof(std::int16_t)});
}

} // namespace

struct Speaker::Parts {
    explicit Parts(Machine& m) : player(m) {}
    ~Parts() {
        player.stop();
        if (watch.joinable()) watch.join();
        close_device();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // At the chip's own rate; SDL converts when the device takes another.
    bool open_device() {
        QuietStderr quiet;
        SDL_AudioSpec want{};
        want.freq = fronts::CardPlayer::rate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = kBlockFrames;
        want.callback = fill;
        want.userdata = &player;
        SDL_AudioSpec have{};
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device != 0) SDL_PauseAudioDevice(device, 0);
        return device != 0;
    }
    void close_device() {
        if (device != 0) SDL_CloseAudioDevice(device); // the callback has stopped once this returns
        device = 0;
    }

    // Closes the device while the card rests and opens it again when there is something to play.
    void watch_card() {
        while (!player.stopped()) {
            std::this_thread::sleep_for(kAwakeLook);
            if (!player.rested_long_enough(fronts::CardPlayer::Clock::now())) continue;
            close_device();
            while (player.sleep_until_work() && !open_device()) {
                // the device went away: the card waits silent
            }
        }
    }

    fronts::CardPlayer player;
    SDL_AudioDeviceID device = 0;
    std::thread watch;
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
    if (!parts->open_device()) return nullptr;
    Parts* p = parts.get();
    p->watch = std::thread([p] { p->watch_card(); });
    return std::make_unique<Speaker>(std::move(parts));
}

} // namespace zelvane::display
