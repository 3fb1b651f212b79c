// The launcher's start, timed through the headless test driver: from starting tutorix to its
// menu waiting for input (with and without music), beside the start and end of a program that
// only attaches to the machine, measured in the same run.  Prints medians and ratios; judges
// nothing.  The launcher is meant to reach its menu within 100 ms.
#include "zelvane/drive.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using zelvane::drive::Options;
using zelvane::drive::Session;

constexpr int kRuns = 25;

double median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// Milliseconds from the start of the command to the moment `until` returns, over kRuns runs.
template <class Until> std::vector<double> time_runs(const std::vector<std::string>& command, Until until) {
    Options options;
    options.dir = ZELVANE_RUN_DIR;
    options.forward_output = false;
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        std::string error;
        const auto begin = Clock::now();
        auto session = Session::start(options, command, &error);
        if (!session) {
            std::fprintf(stderr, "launcher_bench: %s\n", error.c_str());
            std::exit(1);
        }
        if (auto r = until(*session); !r) {
            std::fprintf(stderr, "launcher_bench: %s: %s\n", command.front().c_str(), r.message.c_str());
            std::exit(1);
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    }
    return ms;
}

} // namespace

int main() {
    const double empty = median(time_runs({EMPTY_PROGRAM}, [](Session& s) { return s.exit(0); }));
    // idle with the shortest stillness the driver allows: the menu has been drawn and the
    // launcher sleeps in its poll
    auto at_menu = [](Session& s) { return s.idle(1); };
    const double quiet = median(time_runs({"tutorix", "-nosound"}, at_menu));
    const double music = median(time_runs({"tutorix"}, at_menu));

    std::printf("empty program, start to end:        %7.2f ms\n", empty);
    std::printf("tutorix -nosound, start to menu:    %7.2f ms  (%.1f x the empty program)\n", quiet,
                quiet / empty);
    std::printf("tutorix with music, start to menu:  %7.2f ms  (%.1f x the empty program)\n", music,
                music / empty);
    std::printf("target: the menu within 100 ms (%.2f and %.2f of it)\n", quiet / 100.0, music / 100.0);
    std::printf("BENCH start_to_menu_quiet %.2f ms %.2f ms %.2f an empty program's start and end\n", quiet, empty,
                quiet / empty);
    std::printf("BENCH start_to_menu_music %.2f ms %.2f ms %.2f an empty program's start and end\n", music, empty,
                music / empty);
    return 0;
}
