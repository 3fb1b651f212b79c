// Prints its argument vector, one "[word]" a line, then ends as its options say:
//   --exit N     with status N
//   --kill N     by signal N
//   --interrupt  after sending SIGINT and SIGQUIT to its parent
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    for (int i = 0; i < argc; ++i)
        std::printf("[%s]\n", argv[i]);
    std::fflush(stdout);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exit") == 0 && i + 1 < argc) return std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--kill") == 0 && i + 1 < argc) {
            int sig = std::atoi(argv[i + 1]);
            std::signal(sig, SIG_DFL);
            raise(sig);
        }
        if (std::strcmp(argv[i], "--interrupt") == 0) {
            kill(getppid(), SIGINT);
            kill(getppid(), SIGQUIT);
        }
    }
    return 0;
}
