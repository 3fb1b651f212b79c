// How both lessons begin: the launch token that only the launcher passes, the no-sound argument,
// and the graphics start with its two-line failure message.
#include "lessonstart.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics.h"
#include "songs.h"

void lessonargs(int argc, char* argv[]) {
    if (argc < 2 || (std::strcmp(argv[1], "-wmz") != 0 && std::strcmp(argv[1], "-WMZ") != 0)) {
        std::printf("This program should run under TUTORIX.");
        std::exit(1);
    }
    if (argc > 2 && (std::strcmp(argv[2], "-ns") == 0 || std::strcmp(argv[2], "-NS") == 0)) snd = 1;
}

void lessongraphics(void) {
    int driver = VGA, mode = VGAHI;
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
    int errorcode = graphresult();
    if (errorcode != grOk) {
        std::printf("Graphics error:%s\n", grapherrormsg(errorcode));
        std::printf("Check your VGA card.\n");
        std::exit(1);
    }
}
