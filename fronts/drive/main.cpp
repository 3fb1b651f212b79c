// zelvane-drive: plays a scripted session against a program on a headless machine.
#include "zelvane/drive.h"

#include <csignal>

int main(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN); // a snapshot past the file size limit is a step that fails and says why
    return zelvane::drive::run_command_line(argc, argv);
}
