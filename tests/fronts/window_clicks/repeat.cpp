// A parent for the real-window click tests: it creates the machine (and so the window) and runs
// one program through the command interpreter the given number of times, one after the other,
// so that a program that ends on a click can be clicked many times under the same window.
//   clicks_repeat COUNT PROGRAM [ARG ...]
#include "dos.h"
#include "zelvane/machine.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const int count = std::atoi(argv[1]);
    std::string command = argv[2];
    for (int i = 3; i < argc; ++i)
        command += std::string(" ") + argv[i];
    zelvane::machine(); // creates the machine and starts the window beside it
    for (int i = 0; i < count; ++i)
        run_command(command.c_str());
    return 0;
}
