// s FILE: plays one sound file to its end and leaves; a file that cannot be played is named in
// one line on standard error and the program ends with status 1, having played nothing.
#include "sound_effect.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: s FILE\n");
        return 1;
    }
    const std::string problem = zelvane::audio::play_wav_file(argv[1]);
    if (!problem.empty()) {
        std::fprintf(stderr, "s: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}
