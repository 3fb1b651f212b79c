// Stands in for the animation player: notes its arguments and the video mode it found the
// machine in, then paints the whole screen green, so that a test can see that nothing is drawn
// over the player's screen once it has returned.
#include "events.h"
#include "graphics.h"
#include "zelvane/machine.h"

int main(int argc, char** argv) {
    (void)argv;
    char line[64];
    std::snprintf(line, sizeof line, "animview args=%d mode=%02X", argc - 1, zelvane::machine().hardware.video.mode);
    note_event(line);
    std::printf("animview ran\n");
    std::fflush(stdout);
    setfillstyle(SOLID_FILL, GREEN);
    bar(0, 0, 639, 479);
    return 0;
}
