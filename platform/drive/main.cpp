// zelvane-drive: plays a scripted session against a program on a headless machine.
#include "zelvane/drive.h"

int main(int argc, char** argv) { return zelvane::drive::run_command_line(argc, argv); }
