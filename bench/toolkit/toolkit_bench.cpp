// Showing a full-screen picture at (0, 0) against decoding the same file with netpbm's
// pcxtoppm and bmptopnm, run as whole processes in the same benchmark.  A tool's start-up is
// measured by running it on a 16x10 picture and subtracted, so the ratio printed at the end is
// of the decoding alone; no time is a pass mark.
#include "zelvane/test/bench_line.h"
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bmp.h"
#include "graphics.h"
#include "pcx.h"
#include "zelvane/machine.h"

// Handed to posix_spawnp so that the netpbm tools run with the benchmark's own environment.
extern char** environ;

namespace {

// A 640 x 480 picture in 16 colours like the lessons' screenshots: flat panels with outlines
// (long runs) over a dithered gradient (short runs).
void write_picture(const std::string& name, int width = 640, int height = 480) {
    // The indexes used below are 0, 7 and 8 to 15, so the picture stays within the 16 colours that
    // four bits a pixel can hold.
    static constexpr unsigned char colours[16][3] = {
        {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
        {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
        {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
    };
    std::ofstream out(name, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // Cells of 160x120 alternate like a chessboard, panel first. The 16x10 picture lies
            // wholly in the first cell: grey with a black top row and left column. In the
            // gradient, (160, 0) gives 1120 / 40 + 0 = 28, 28 % 8 = 4, index 12, while its
            // neighbour (161, 0) gives 1128 / 40 + 1 = 29, index 13; the (x + y) & 1 term makes
            // that alternation, which keeps runs short.
            int index;
            bool panel = (x / 160 + y / 120) % 2 == 0;
            if (panel)
                index = (x % 160 == 0 || y % 120 == 0) ? 0 : 7;
            else
                index = 8 + ((x * 7 + y * 5 + ((x ^ y) & 3)) / 40 + ((x + y) & 1)) % 8;
            out.write(reinterpret_cast<const char*>(colours[index]), 3);
        }
}

// Runs a program found on PATH, waits for it, and returns true only on a normal exit with status
// 0. Its standard output replaces the file `output`, relative to the current directory, and its
// messages are discarded. `words` must hold at least the program's name.
bool run(const std::vector<std::string>& words, const char* output) {
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, which outlive the spawn.
    for (const std::string& w : words)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With no child started, `pid` holds nothing to wait for.
    if (started != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_showpcx(benchmark::State& state) {
    // Outside the timed loop, and set anew each time the library calls this function.
    palette_changed = 1;
    for (auto _ : state)
        showpcx("full.pcx", 0, 0);
}

// Times the whole process, from spawn to exit; a run marked with an error is left out of the ratio
// by RatioReporter.
void BM_pcxtoppm(benchmark::State& state) {
    for (auto _ : state)
        if (!run({"pcxtoppm", "full.pcx"}, "/dev/null")) state.SkipWithError("pcxtoppm failed");
}

void BM_pcxtoppm_start(benchmark::State& state) {
    for (auto _ : state)
        if (!run({"pcxtoppm", "tiny.pcx"}, "/dev/null")) state.SkipWithError("pcxtoppm failed");
}

void BM_showbmp(benchmark::State& state) {
    for (auto _ : state)
        showbmp("full.bmp", 0, 0);
}

void BM_bmptopnm(benchmark::State& state) {
    for (auto _ : state)
        if (!run({"bmptopnm", "full.bmp"}, "/dev/null")) state.SkipWithError("bmptopnm failed");
}

void BM_bmptopnm_start(benchmark::State& state) {
    for (auto _ : state)
        if (!run({"bmptopnm", "tiny.bmp"}, "/dev/null")) state.SkipWithError("bmptopnm failed");
}

// All six share the millisecond unit because print_ratio subtracts and divides their times as they
// stand and labels them "ms".
BENCHMARK(BM_showpcx)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_pcxtoppm)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_pcxtoppm_start)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_showbmp)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_bmptopnm)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_bmptopnm_start)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Prints the usual console table while gathering times across the benchmarks, so print_ratio has
// something to say only after the run.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Colour codes are kept for a terminal; redirected output gets the plain table.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        // the fastest repetition of each: a loaded machine only ever adds time
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                // Only real repetitions get here: an aggregate such as the standard deviation
                // could be smaller than every time and win the minimum. The function name carries
                // no repetition suffix, so it matches the names main passes.
                const std::string name = r.run_name.function_name;
                const double ms = r.GetAdjustedRealTime();
                // The count test comes first because operator[] would insert 0, which no time
                // could beat.
                if (!real_ms.count(name) || ms < real_ms[name]) real_ms[name] = ms;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    // Ours against the tool's decoding: its time on the full picture less its start-up (its
    // time on the 16x10 one).
    void print_ratio(const char* ours, const char* theirs, const char* start, const char* figure) const {
        // A benchmark that was filtered out or failed has no entry, and then no ratio is printed.
        auto a = real_ms.find(ours), b = real_ms.find(theirs), c = real_ms.find(start);
        if (a == real_ms.end() || b == real_ms.end() || c == real_ms.end()) return;
        // For example, 30 ms on the full picture and 5 ms on the tiny one leave 25 ms of decoding;
        // 50 ms of ours would then print as 2.00.
        const double decoding = b->second - c->second;
        if (decoding <= 0) {
            printf("%s: its start-up took as long as the whole decoding; the machine is too busy to tell\n", theirs);
            return;
        }
        printf("%-12s / (%s - %s) = %.3f / (%.3f - %.3f) ms = %.2f\n", ours, theirs, start, a->second, b->second,
               c->second, a->second / decoding);
        // `theirs + 3` steps over "BM_", so "BM_pcxtoppm" is reported as "pcxtoppm".
        zelvane::test::bench_line(figure, a->second, "ms", decoding, "ms",
                                  std::string("netpbm's ") + (theirs + 3) + " less its start-up");
    }

  private:
    // Fastest time so far in milliseconds, by benchmark function name.
    std::map<std::string, double> real_ms;
};

} // namespace

int main(int argc, char** argv) {
    zelvane::MachineOptions options;
    options.time_scale = 0;
    options.start_display = false;
    std::string error;
    auto machine = zelvane::create_machine(options, &error);
    if (!machine) {
        fprintf(stderr, "toolkit_bench: no machine: %s\n", error.c_str());
        return 1;
    }
    zelvane::use_machine(machine->get());
    // Registered before initgraph, which then needs no driver file on disk.
    registerbgidriver(EGAVGA_driver);
    // VGAHI is 640x480 in 16 colours, the size write_picture draws by default.
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");

    std::string dir = (std::filesystem::temp_directory_path() / "toolkit-bench-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, hence the mutable data().
    if (mkdtemp(dir.data()) == nullptr) return 1;
    std::filesystem::path previous = std::filesystem::current_path();
    // The benchmarks and run() use bare file names, so the working directory must be this one
    // until the last benchmark ends.
    std::filesystem::current_path(dir);
    write_picture("full.ppm");
    write_picture("tiny.ppm", 16, 10);
    // The chain stops at the first tool that fails.
    bool made =
        run({"ppmtopcx", "-planes=4", "full.ppm"}, "full.pcx") && run({"ppmtobmp", "-bpp=4", "full.ppm"}, "full.bmp") &&
        run({"ppmtopcx", "-planes=4", "tiny.ppm"}, "tiny.pcx") && run({"ppmtobmp", "-bpp=4", "tiny.ppm"}, "tiny.bmp");
    if (!made) {
        fprintf(stderr, "toolkit_bench: netpbm could not write the pictures\n");
    } else {
        benchmark::Initialize(&argc, argv);
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.print_ratio("BM_showpcx", "BM_pcxtoppm", "BM_pcxtoppm_start", "pcx_show_full_screen");
        reporter.print_ratio("BM_showbmp", "BM_bmptopnm", "BM_bmptopnm_start", "bmp_show_full_screen");
        benchmark::Shutdown();
    }
    // Leave the directory before deleting it; this clean-up also runs when the pictures could not
    // be made.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
    closegraph();
    return made ? 0 : 1;
}
