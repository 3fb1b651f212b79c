// Sound effects through SDL2: the file is loaded whole (SDL converts it to what the device
// takes), queued, and waited for until the queue and the device's own buffer have played out.
#include "sound_effect.h"

#include "audio_output.h"

#include <SDL.h>
#include <dos.h>

#include <cerrno>
#include <cstring>

namespace zelvane::audio {
namespace {

class Wav {
  public:
    // The file is opened as DOS opened data files, letter case aside.
    explicit Wav(std::FILE* file) {
        SDL_RWops* stream = file ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
        if (file && !stream) std::fclose(file);
        loaded_ = stream && SDL_LoadWAV_RW(stream, 1, &spec_, &bytes_, &size_) != nullptr;
    }
    ~Wav() {
        if (loaded_) SDL_FreeWAV(bytes_);
    }
    Wav(const Wav&) = delete;
    Wav& operator=(const Wav&) = delete;

    bool loaded() const { return loaded_; }
    const SDL_AudioSpec& spec() const { return spec_; }
    const Uint8* bytes() const { return bytes_; }
    Uint32 size() const { return size_; }

  private:
    SDL_AudioSpec spec_{};
    Uint8* bytes_ = nullptr;
    Uint32 size_ = 0;
    bool loaded_ = false;
};

constexpr Uint32 poll_ms = 5;

} // namespace

std::string play_wav_file(const char* name) {
    if (!name || !*name) return "no file named";
    std::FILE* file = dos_fopen(name, "rb");
    if (!file) return std::string(name) + ": " + std::strerror(errno);
    const Wav wav(file);
    if (!wav.loaded()) return std::string(name) + ": " + SDL_GetError();

    auto output = AudioOutput::open({.rate = wav.spec().freq,
                                     .format = wav.spec().format,
                                     .channels = wav.spec().channels,
                                     .any_rate = false});
    if (!output) return std::string(name) + ": no audio output";
    if (!output->queue(wav.bytes(), wav.size())) return std::string(name) + ": " + SDL_GetError();
    output->resume();
    while (output->queued_bytes() > 0)
        SDL_Delay(poll_ms);
    // the last piece is in the device's buffer now
    SDL_Delay(Uint32(output->buffer_ms()));
    return {};
}

} // namespace zelvane::audio
