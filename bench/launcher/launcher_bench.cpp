// The launcher's start as a learner sees it, through the headless test driver in real time:
// from starting tutorix, through the opening it plays, to its menu waiting for input (with and
// without music), beside the opening program started alone and played to its end in the same
// run.  Then, with a key pressed at once, the start through the opening that the key skips,
// beside the same start in a run directory whose "play" is an empty program; and with the
// machine's clock run fast (every wait returns at once), the launcher's own work to the menu,
// beside the start and end of that empty program.  Prints medians and ratios; judges nothing.
// A watched opening should take about a second and a half and the menu follow at once, a
// skipped one cost nothing, and the launcher's own work stay within 100 ms.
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
constexpr int kWatchedRuns = 7; // each run plays the whole opening

using zelvane::ProgramState;
using zelvane::drive::StepResult;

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

// The menu after the opening: the launcher itself asleep in its poll (not the opening, which
// waits for a key between its pictures) with the screen still.
StepResult at_menu(Session& s) {
    for (;;) {
        if (auto r = s.idle(1); !r) return r;
        for (const zelvane::ProgramSlot& slot : s.machine().session.programs)
            if (slot.pid.load() == s.pid() && slot.state.load() == ProgramState::WaitingInput)
                return StepResult::held();
        if (auto r = s.sleep(1); !r) return r;
    }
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
    Options real_time;
    real_time.time_scale = 1;
    const double opening = median(time_runs(
        {"play"}, [](Session& s) { return s.exit(0); }, real_time, kWatchedRuns));
    const double quiet = median(time_runs({"tutorix", "-nosound"}, at_menu, real_time, kWatchedRuns));
    const double music = median(time_runs({"tutorix"}, at_menu, real_time, kWatchedRuns));

    // a key at once (seen by the first program that looks), then the menu
    auto key_then_menu = [](Session& s) {
        if (auto r = s.key(0x3920); !r) return r; // Space
        return at_menu(s);
    };
    const double skipped = median(time_runs({"tutorix", "-nosound"}, key_then_menu, real_time));
    WithoutOpening without;
    Options no_opening_dir = real_time;
    no_opening_dir.dir = without.path();
    const double no_opening = median(time_runs({"tutorix", "-nosound"}, key_then_menu, no_opening_dir));

    // the machine's clock run fast: what is left is the programs' own work
    const double empty = median(time_runs({EMPTY_PROGRAM}, [](Session& s) { return s.exit(0); }));
    const double work = median(time_runs({"tutorix", "-nosound"}, at_menu));

    std::printf("real time, the opening alone, start to end:          %7.1f ms\n", opening);
    std::printf("real time, tutorix -nosound, start to menu:          %7.1f ms  (%.2f x the opening alone)\n", quiet,
                quiet / opening);
    std::printf("real time, tutorix with music, start to menu:        %7.1f ms  (%.2f x the opening alone)\n", music,
                music / opening);
    std::printf("real time, a key at once, the opening skipped:       %7.2f ms\n", skipped);
    std::printf("real time, a key at once, no opening at all:         %7.2f ms  (skipped: %.2f x)\n", no_opening,
                skipped / no_opening);
    std::printf("fast clock, an empty program, start to end:          %7.2f ms\n", empty);
    std::printf(
        "fast clock, tutorix -nosound, start to menu:         %7.2f ms  (%.1f x the empty program; goal 100 ms)\n",
        work, work / empty);
    using zelvane::test::bench_line;
    bench_line("start_to_menu_quiet", quiet, "ms", opening, "ms", "the opening alone, start to end, real time");
    bench_line("start_to_menu_music", music, "ms", opening, "ms", "the opening alone, start to end, real time");
    bench_line("start_to_menu_opening_skipped", skipped, "ms", no_opening, "ms", "the start without an opening");
    bench_line("start_to_menu_fast_clock", work, "ms", empty, "ms",
               "an empty program's start and end, every wait returning at once");
    return 0;
}
