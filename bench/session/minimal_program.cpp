// The least a C++ program of this build holds: the standard library linked and one line written
// to standard output, then it ends (the benchmark reads its peak as it exits).
#include <iostream>

int main() {
    std::cout << "minimal" << std::endl;
}
