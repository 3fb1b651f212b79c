// A program for the window's tests: shows a known picture and reports on standard output what
// it receives from the mouse and the keyboard.  Keys: s shows the pointer, h hides it, c runs a
// child that only waits, q ends.  "display_probe sphere FILE N" shows frame N of the lesson's
// animation in mode 13h instead, its sphere in white on black, until the power goes off.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

#include "anim/lesson_animation.h"
#include "bios.h"
#include "dos.h"
#include "fli.h"
#include "graphics.h"
#include "zelvane/fli_decoder.h"
#include "zelvane/machine.h"

namespace {

void say(const char* format, int a = 0, int b = 0) {
    std::printf(format, a, b);
    std::printf("\n");
    std::fflush(stdout);
}

int mouse(int function, int bx, int* cx = nullptr, int* dx = nullptr) {
    REGS r{};
    r.x.ax = static_cast<unsigned short>(function);
    r.x.bx = static_cast<unsigned short>(bx);
    int86(0x33, &r, &r);
    if (cx) *cx = static_cast<short>(r.x.cx);
    if (dx) *dx = static_cast<short>(r.x.dx);
    return r.x.bx;
}

int show_sphere(const char* path, int wanted) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    zelvane::fli::Animation animation;
    if (zelvane::fli::Animation::open(bytes, animation) != zelvane::fli::Error::None) return 1;
    zelvane::fli::Picture picture;
    for (int i = 0; i <= wanted && i < static_cast<int>(animation.frames().size()); ++i) {
        const auto& frame = animation.frames()[static_cast<std::size_t>(i)];
        if (zelvane::fli::decode_frame(frame.chunks, frame.chunk_count, picture) != zelvane::fli::Error::None) return 1;
    }
    dos_set_vmode(0x13);
    zelvane::Machine& m = zelvane::machine();
    std::copy(picture.pixels.begin(), picture.pixels.end(), m.hardware.video.memory.begin());
    for (int c = 0; c < 256; ++c) {
        const bool sphere = c >= zelvane::anim::sphere_first_colour &&
                            c < zelvane::anim::sphere_first_colour + zelvane::anim::sphere_colour_count;
        m.hardware.video.dac[static_cast<std::size_t>(c)] =
            sphere ? std::array<std::uint8_t, 3>{63, 63, 63} : std::array<std::uint8_t, 3>{0, 0, 0};
    }
    zelvane::video_changed(m);
    say("sphere");
    for (;;)
        bioskey(1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 3 && std::strcmp(argv[1], "sphere") == 0) return show_sphere(argv[2], std::atoi(argv[3]));
    if (argc > 1 && std::strcmp(argv[1], "child") == 0) {
        say("child %d", getpid());
        for (;;)
            bioskey(1); // waits in the machine's polls until the power goes off
    }
    int driver = VGA, mode = VGAHI;
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
    for (int c = 0; c < 16; ++c) { // sixteen stripes over the top half, colour 1 below
        setfillstyle(SOLID_FILL, c);
        bar(c * 40, 0, c * 40 + 39, 239);
    }
    setfillstyle(SOLID_FILL, 1);
    bar(0, 240, 639, 479);
    mouse(0, 0);
    say("ready");
    for (;;) {
        if (int key = bioskey(1)) {
            bioskey(0);
            say("key %04X", key);
            switch (key & 0xFF) {
            case 's':
                mouse(1, 0);
                say("shown");
                break;
            case 'h':
                mouse(2, 0);
                say("hidden");
                break;
            case 'c':
                run_command("display_probe child");
                say("child returned");
                break;
            case 'q':
                closegraph();
                return 0;
            }
        }
        int x = 0, y = 0;
        if (mouse(5, 0, &x, &y) > 0) say("press %d %d", x, y);
        if (mouse(6, 0, &x, &y) > 0) say("release %d %d", x, y);
    }
}
