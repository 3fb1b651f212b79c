// A launcher that has gone wrong: it spins on four threads and never waits, until it is killed.
#include <thread>
#include <vector>

int main() {
    std::vector<std::thread> spinners;
    for (int i = 0; i < 4; ++i)
        spinners.emplace_back([] {
            volatile unsigned long n = 0;
            for (;;) {
                const unsigned long next = n + 1;
                n = next;
            }
        });
    for (std::thread& t : spinners)
        t.join();
}
