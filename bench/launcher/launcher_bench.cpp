// The launcher's start, timed through the headless test driver: from starting tutorix to its
// menu waiting for input (with and without music), beside the start and end of a program that
// only attaches to the machine, measured in the same run.  Then in real time, with a key pressed
// at once: the start through the opening that the key skips, beside the same start in a run
// directory whose "play" is the empty program; and the opening watched to the menu.  Prints
// medians and ratios; judges nothing.  The launcher is meant to reach its menu within 100 ms, a
// skipped opening should cost nothing, and a watched one take about a second and a half.
#include "zelvane/test/bench_line.h"
#include "zelvane/drive.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using zelvane::drive::Options;
using zelvane::drive::Session;

constexpr int kRuns = 25;

using zelvane::test::median;

// Milliseconds from the start of the command to the moment `until` returns, over `runs` runs.
template <class Until>
std::vector<double> time_runs(const std::vector<std::string>& command, Until until, Options options = {},
                              int runs = kRuns) {
    if (options.dir.empty()) options.dir = ZELVANE_RUN_DIR;
    options.forward_output = false;
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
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

// The run directory with the empty program in place of the opening.
class WithoutOpening {
  public:
    WithoutOpening() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "launcher-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "launcher_bench: mkdtemp failed\n");
            std::exit(1);
        }
        dir_ = pattern;
        for (const fs::directory_entry& e : fs::directory_iterator(ZELVANE_RUN_DIR))
            if (e.path().filename() != "play") fs::create_symlink(e.path(), dir_ / e.path().filename());
        fs::create_symlink(EMPTY_PROGRAM, dir_ / "play");
    }
    ~WithoutOpening() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string path() const { return dir_.string(); }

  private:
    std::filesystem::path dir_;
};

} // namespace

int main() {
    const double empty = median(time_runs({EMPTY_PROGRAM}, [](Session& s) { return s.exit(0); }));
    // idle with the shortest stillness the driver allows: the menu has been drawn and the
    // launcher sleeps in its poll
    auto at_menu = [](Session& s) { return s.idle(1); };
    const double quiet = median(time_runs({"tutorix", "-nosound"}, at_menu));
    const double music = median(time_runs({"tutorix"}, at_menu));

    // a key at once (seen by the first program that looks), then the menu
    auto key_then_menu = [](Session& s) {
        if (auto r = s.key(0x3920); !r) return r; // Space
        return s.idle(1);
    };
    Options real_time;
    real_time.time_scale = 1;
    const double skipped = median(time_runs({"tutorix", "-nosound"}, key_then_menu, real_time));
    // the opening watched to its end: meant to take about a second and a half, 1.4 to 1.8 s
    const double watched = median(time_runs({"tutorix", "-nosound"}, at_menu, real_time, 5));
    WithoutOpening without;
    real_time.dir = without.path();
    const double no_opening = median(time_runs({"tutorix", "-nosound"}, key_then_menu, real_time));

    std::printf("empty program, start to end:        %7.2f ms\n", empty);
    std::printf("tutorix -nosound, start to menu:    %7.2f ms  (%.1f x the empty program)\n", quiet, quiet / empty);
    std::printf("tutorix with music, start to menu:  %7.2f ms  (%.1f x the empty program)\n", music, music / empty);
    std::printf("target: the menu within 100 ms (%.2f and %.2f of it)\n", quiet / 100.0, music / 100.0);
    std::printf("real time, a key at once, the opening skipped:  %7.2f ms\n", skipped);
    std::printf("real time, a key at once, no opening at all:    %7.2f ms  (skipped: %.2f x)\n", no_opening,
                skipped / no_opening);
    std::printf("real time, the opening watched to the menu:     %7.2f ms  (meant: 1400 to 1800 ms)\n", watched);
    using zelvane::test::bench_line;
    bench_line("start_to_menu_quiet", quiet, "ms", empty, "ms", "an empty program's start and end");
    bench_line("start_to_menu_music", music, "ms", empty, "ms", "an empty program's start and end");
    bench_line("start_to_menu_opening_skipped", skipped, "ms", no_opening, "ms", "the start without an opening");
    bench_line("start_to_menu_opening_watched", watched, "ms", 1500.0, "ms", "the opening's own 1.5 s");
    return 0;
}
