// The child of a two-program session: draws a green square over the parent's screen without
// starting graphics again, waits for a click and returns status 3.
#include "common.h"
#include "graphics.h"

#include <string_view>

int main(int argc, char** argv) {
    if (argc < 2 || std::string_view(argv[1]) != "-wmz") return 1;
    setfillstyle(SOLID_FILL, GREEN);
    bar(50, 50, 149, 149);
    std::printf("child drew\n");
    std::fflush(stdout);
    wait_for_click(8);
    return 3;
}
