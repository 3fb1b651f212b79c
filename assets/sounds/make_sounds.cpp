// Writes the lessons' sound effects into the run directory: make_sounds DIR.
#include "sounds/effects.h"
#include "sounds/wav_writer.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (out.flush()) return true;
    std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds DIR\n");
        return 2;
    }
    using namespace zelvane::sounds;
    const std::string dir = argv[1];
    const bool good = save(dir + "/kyrl.dat", write_wav(advance_click(), effect_rate)) &&
                      save(dir + "/water.dat", write_wav(water_drop(), effect_rate));
    return good ? 0 : 1;
}
