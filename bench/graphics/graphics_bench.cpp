// How much the Chinese text routine's way of drawing, one putpixel per set pixel, costs over
// storing the same pixels straight into video memory.  Prints the ratio after the run.
#include "zelvane/test/bench_line.h"
#include "graphics.h"
#include "zelvane/machine.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace {

// A 16 x 16 glyph with about half its pixels set, as a GB2312 character has.
constexpr std::uint16_t kGlyph[16] = {0x0100, 0x0100, 0x7FFC, 0x0100, 0x1110, 0x0920, 0x0540, 0xFFFE,
                                      0x0380, 0x0540, 0x0920, 0x1110, 0x2108, 0xC106, 0x0100, 0x0100};

zelvane::Machine* the_machine = nullptr;

void draw_by_putpixel(int x, int y) {
    for (int r = 0; r < 16; ++r)
        for (int i = 0; i < 16; ++i)
            if (kGlyph[r] & (0x8000 >> i)) putpixel(x + i, y + r, 14);
}

void draw_by_store(int x, int y) {
    auto& memory = the_machine->hardware.video.memory;
    for (int r = 0; r < 16; ++r)
        for (int i = 0; i < 16; ++i)
            if (kGlyph[r] & (0x8000 >> i)) memory[(y + r) * zelvane::kScreenWidth + x + i] = 14;
    zelvane::video_changed(*the_machine);
}

void BM_GlyphByPutpixel(benchmark::State& state) {
    for (auto _ : state) {
        draw_by_putpixel(100, 100);
        benchmark::ClobberMemory();
    }
}

void BM_GlyphByStore(benchmark::State& state) {
    for (auto _ : state) {
        draw_by_store(100, 100);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_GlyphByPutpixel);
BENCHMARK(BM_GlyphByStore);

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        double putpixel = times_["BM_GlyphByPutpixel"], store = times_["BM_GlyphByStore"];
        if (store > 0) std::printf("glyph by putpixel / by plain stores: %.2f\n", putpixel / store);
        if (store > 0)
            zelvane::test::bench_line("glyph_by_putpixel", putpixel, "ns", store, "ns",
                                      "plain stores into video memory");
    }

  private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    auto mapping = zelvane::create_machine(zelvane::MachineOptions{.time_scale = 0, .start_display = false});
    if (!mapping) return 1;
    zelvane::use_machine(mapping->get());
    the_machine = mapping->get();
    registerbgidriver(EGAVGA_driver);
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) return 1;

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    zelvane::use_machine(nullptr);
    return 0;
}
