// The exercise's stand-in programs note what they did, one line each, in the file that
// HANDSON_EVENTS names; the tests point the music library's call log at the same file, so
// that one log shows the music, the sound effects and the player in the order they came.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

inline void note_event(const std::string& line) {
    const char* path = std::getenv("HANDSON_EVENTS");
    if (!path) return;
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}
