// Writes the three songs into the run directory: make_songs DIR.
#include "songs/songs.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_songs DIR\n");
        return 2;
    }
    const auto files = zelvane::songs::song_files();
    bool good = true;
    for (const auto& file : files)
        for (const std::string& problem : file.problems) {
            std::fprintf(stderr, "make_songs: %s\n", problem.c_str());
            good = false;
        }
    if (!good) return 1;
    for (const auto& file : files) {
        const std::string path = std::string(argv[1]) + "/" + std::string(file.name);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "make_songs: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
