// Sound effects: a WAV file written into the machine's sample channel and waited for until the
// card has played it, over any song that is playing at the same time.
#pragma once

#include <string>

namespace zelvane::audio {

// Plays the file and returns once it has been heard; an empty result, or why nothing was played.
std::string play_wav_file(const char* name);

} // namespace zelvane::audio
