// Any bytes as the sound file `s` is given, read as `s` reads it: whole, every channel mixed
// down to one.  What it keeps must be the frames the file holds at a rate the card can play.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_screen.h"
#include "sound_effect.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_screen();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::write_input("effect.wav", {data, size});
    zelvane::audio::Sound sound;
    const std::string problem = zelvane::audio::load_wav_file(path.c_str(), sound);
    if (!problem.empty()) return 0;
    if (sound.frames.empty() || sound.rate < 1000 || sound.rate > 192000)
        fuzz::fault("load_wav_file", "took %zu frames at %u Hz", sound.frames.size(), sound.rate);
    return 0;
}
