// Stands in for the sound-effect program: notes its arguments and plays nothing.
#include "events.h"

int main(int argc, char** argv) {
    std::string line = "s";
    for (int i = 1; i < argc; ++i)
        line += std::string(" ") + argv[i];
    note_event(line);
    std::printf("s wrote this\n"); // sent to the null device by the exercise's command line
    return 0;
}
