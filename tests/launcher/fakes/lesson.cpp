// The programs the launcher starts, faked for its tests and built once: a test run directory
// links this binary under the names "play", "open", "modtour", "handson" and "ending".
//   play    writes its command line to the journal and ends at once;
//   lessons write their command line to the journal, and a note when they find the screen in
//           another mode than the menu's or a key already waiting; they then mark the menu's
//           screen with a green square (without starting graphics again, so whatever the menu
//           left stays visible), wait for a key or a new left press and end with status 3,
//           which the launcher must not care about.  Like the real lessons they only look at
//           the key that ends them: it stays in the buffer.
// The journal is the file journal.txt in the working directory; the music library appends its
// calls to the same file when a test names it in ZELVANE_MUSIC_LOG, so the order of songs and
// children shows.
#include "bios.h"
#include "dos.h"
#include "graphics.h"
#include "zelvane/machine.h"

#include <cstdio>
#include <string>

namespace {

void journal(const std::string& line) {
    std::FILE* f = std::fopen("journal.txt", "a");
    if (!f) return;
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
}

std::string base_name(const char* path) {
    std::string p = path ? path : "";
    const auto slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

int left_presses() {
    REGS r{};
    r.x.ax = 5;
    r.x.bx = 0;
    int86(0x33, &r, &r);
    return r.x.bx;
}

} // namespace

int main(int argc, char** argv) {
    const std::string name = base_name(argv[0]);
    std::string line = name;
    for (int i = 1; i < argc; ++i)
        line += std::string(" ") + argv[i];
    journal(line);
    if (name == "play") return 0;

    const zelvane::Machine& m = zelvane::machine();
    if (m.hardware.video.mode != static_cast<std::uint8_t>(zelvane::VideoMode::Vga16)) {
        char note[32];
        std::snprintf(note, sizeof note, "%s found mode %02X", name.c_str(), m.hardware.video.mode);
        journal(note);
    }
    if (int waiting = bioskey(1); waiting != 0) {
        char note[32];
        std::snprintf(note, sizeof note, "%s found key %04X", name.c_str(), waiting);
        journal(note);
    }

    setfillstyle(SOLID_FILL, GREEN);
    bar(600, 10, 629, 39);

    left_presses(); // the press that chose this lesson is the menu's
    for (;;) {
        if (bioskey(1) != 0) break;
        if (left_presses() > 0) break;
    }
    return 3;
}
