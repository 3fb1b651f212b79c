// The least a C++ program of this build holds: the standard library linked, one line written, then
// asleep until it is ended, so that its peak can be read from /proc while it waits.
#include <iostream>
#include <unistd.h>

int main() {
    std::cout << "waiting" << std::endl;
    pause();
}
