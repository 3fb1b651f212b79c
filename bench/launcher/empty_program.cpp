// The yardstick of the launcher's start: a program of the machine that attaches and ends.
#include "zelvane/machine.h"

int main() {
    zelvane::machine();
    return 0;
}
