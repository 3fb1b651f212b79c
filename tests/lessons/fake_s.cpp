// Stands in for the sound-effect program "s" in the demonstration's tests: it plays nothing and
// appends one line to the file named by FAKE_S_LOG, its arguments and how the exit button's face
// looks on the machine's screen at that moment ("pressed", "raised" or the pixels seen).
#include "zelvane/machine.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int at(const zelvane::Machine& m, int x, int y) {
    return m.hardware.video.memory[y * zelvane::kScreenWidth + x];
}

// Row 381 is the pressed look's black outline and the raised look's white highlight; row 382 is
// the pressed look's dark inner outline and the raised look's face.  Column 570 lies right of the
// corner that the picture window paints over.
std::string face(const zelvane::Machine& m) {
    const int top = at(m, 570, 381), below = at(m, 570, 382);
    if (m.hardware.video.mode != 0x12) return "closed";
    if (top == 0 && below == 8) return "pressed";
    if (top == 15 && below == 7) return "raised";
    return std::to_string(top) + "/" + std::to_string(below);
}

} // namespace

int main(int argc, char** argv) {
    const char* path = std::getenv("FAKE_S_LOG");
    if (!path || !*path) return 0;
    std::string line = "s";
    for (int i = 1; i < argc; ++i)
        line += std::string(" ") + argv[i];
    line += " face=" + face(zelvane::machine());
    if (std::FILE* log = std::fopen(path, "a")) {
        std::fprintf(log, "%s\n", line.c_str());
        std::fclose(log);
    }
    return 0;
}
