// What the window's picture costs per frame on its own: an update of a still screen (video memory
// compared with the copy of it), of a moved pointer, and of a new palette (every row converted),
// each beside a plain copy of the 300 kB of video memory, measured in the same run.  This is why
// the window keeps a copy of video memory instead of dirty bits in the programs' writers: a still
// screen costs about one such copy.  Prints figures and ratios; judges nothing.
#include "zelvane/test/bench_line.h"
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class Body> double microseconds_each(int runs, Body body) {
    body(); // warm
    const auto t0 = Clock::now();
    for (int i = 0; i < runs; ++i)
        body();
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / runs;
}

} // namespace

int main() {
    std::string error;
    auto mapping = zelvane::create_machine({.start_display = false}, &error);
    if (!mapping) {
        std::fprintf(stderr, "frame_bench: %s\n", error.c_str());
        return 1;
    }
    zelvane::Machine& m = *mapping->get();
    m.hardware.video.mode = 0x12;
    for (int i = 0; i < zelvane::kVideoBytes; ++i)
        m.hardware.video.memory[static_cast<std::size_t>(i)] = (i / 40 + i / 6400) & 15;
    m.hardware.mouse.present = 1;
    m.hardware.mouse.visible = 0;
    zelvane::display::Frame frame;
    frame.update(m.hardware.video, m.hardware.mouse);

    std::vector<std::uint8_t> copy(zelvane::kVideoBytes);
    volatile std::uint8_t sink = 0;
    const double plain = microseconds_each(2000, [&] {
        std::memcpy(copy.data(), m.hardware.video.memory.data(), copy.size());
        sink = sink + copy[static_cast<std::size_t>(sink)];
    });
    const double still = microseconds_each(2000, [&] { frame.update(m.hardware.video, m.hardware.mouse); });
    int step = 0;
    const double pointer = microseconds_each(2000, [&] {
        m.hardware.mouse.x = static_cast<std::int16_t>(100 + step % 400);
        m.hardware.mouse.y = static_cast<std::int16_t>(100 + (step++ * 7) % 300);
        frame.update(m.hardware.video, m.hardware.mouse);
    });
    const double palette = microseconds_each(500, [&] {
        m.hardware.video.palette[3] ^= 1;
        frame.update(m.hardware.video, m.hardware.mouse);
    });
    std::printf("copy of video memory %.1f us; update: still %.1f us, pointer moved %.1f us, new palette %.1f us\n",
                plain, still, pointer, palette);
    for (auto [name, value] :
         {std::pair{"frame_update_still", still}, {"frame_update_pointer", pointer}, {"frame_update_palette", palette}})
        zelvane::test::bench_line(name, value, "us", plain, "us", "a copy of video memory (memcpy of 300 kB)");
    return 0;
}
