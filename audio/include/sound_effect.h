// Sound effects: a WAV file written into the machine's sample channel and waited for until the
// card has played it, over any song that is playing at the same time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelvane::audio {

// Plays the file and returns once it has been heard; an empty result, or why nothing was played.
std::string play_wav_file(const char* name);

// A sound file read whole, its channels mixed down to one.
struct Sound {
    std::uint32_t rate = 0;
    std::vector<std::int16_t> frames;
};
// Reads the WAV file as `s` opens it (letter case aside); empty, or why it cannot be played.
std::string load_wav_file(const char* name, Sound& sound);

} // namespace zelvane::audio
