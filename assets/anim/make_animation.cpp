// Writes the lesson's animation into the run directory: make_animation DIR.
#include "anim/fli_encoder.h"
#include "anim/lesson_animation.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_animation DIR\n");
        return 2;
    }
    using namespace zelvane::anim;
    const Animation animation = lesson_animation();
    const auto bytes = encode_fli(animation.pictures, animation.palette, frame_interval);
    const std::string path = std::string(argv[1]) + "/3d.FLI";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "make_animation: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
