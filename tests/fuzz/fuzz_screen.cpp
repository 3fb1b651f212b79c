// The fuzz targets' machine: created once per process without a display and with delays that
// return at once, the VGA in the 640x480 16-colour mode, and a temporary directory that goes
// when the process ends normally.
#include "fuzz_screen.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "graphics.h"

namespace fuzz {

namespace {

struct State {
    std::optional<zelvane::MachineMapping> machine;
    std::filesystem::path dir;
    ~State() {
        std::error_code ignored;
        if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
    }
};

State& state() {
    static State s;
    return s;
}

} // namespace

void start_screen() {
    State& s = state();
    if (s.machine) return;
    zelvane::MachineOptions options;
    options.time_scale = 0;
    options.start_display = false;
    std::string error;
    s.machine = zelvane::create_machine(options, &error);
    if (!s.machine) fault("start", "no machine: %s", error.c_str());
    zelvane::use_machine(s.machine->get());
    registerbgidriver(EGAVGA_driver);
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) fault("start", "the graphics did not start");
    std::string pattern = (std::filesystem::temp_directory_path() / "zelvane-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) fault("start", "no temporary directory");
    s.dir = pattern;
}

zelvane::Machine& screen() {
    return *state().machine->get();
}

std::string write_input(const char* name, std::span<const std::uint8_t> bytes) {
    std::string path = (state().dir / name).string();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) fault("write_input", "cannot write %s", path.c_str());
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
        fault("write_input", "short write to %s", path.c_str());
    std::fclose(out);
    return path;
}

void fill_screen(std::uint8_t value) {
    zelvane::Machine& m = screen();
    m.hardware.video.memory.fill(value);
    zelvane::video_changed(m);
}

void expect_drawn_within(const char* what, Box box) {
    static const std::array<std::uint8_t, zelvane::kScreenWidth> untouched_row = [] {
        std::array<std::uint8_t, zelvane::kScreenWidth> row{};
        row.fill(kUntouched);
        return row;
    }();
    const auto& memory = screen().hardware.video.memory;
    const int left = std::clamp(box.left, 0, zelvane::kScreenWidth);
    const int right = std::clamp(box.right + 1, left, zelvane::kScreenWidth); // one past the box
    for (int y = 0; y < zelvane::kScreenHeight; ++y) {
        const std::uint8_t* row = memory.data() + static_cast<std::size_t>(y) * zelvane::kScreenWidth;
        const bool row_inside = y >= box.top && y <= box.bottom && right > left;
        // whole stretches compared at once: this runs for every input
        const auto same = [&](int from, int to) {
            return std::memcmp(row + from, untouched_row.data(), static_cast<std::size_t>(to - from)) == 0;
        };
        if (row_inside ? same(0, left) && same(right, zelvane::kScreenWidth) : same(0, zelvane::kScreenWidth)) {
            for (int x = row_inside ? left : 0; row_inside && x < right; ++x)
                if (row[x] != kUntouched && row[x] > 15)
                    fault(what, "pixel (%d, %d) holds %u, no colour of the 16-colour mode", x, y, row[x]);
            continue;
        }
        for (int x = 0; x < zelvane::kScreenWidth; ++x)
            if (row[x] != kUntouched && !(row_inside && x >= left && x < right))
                fault(what, "pixel (%d, %d) written outside (%d, %d)-(%d, %d)", x, y, box.left, box.top, box.right,
                      box.bottom);
    }
}

void expect_one_colour_within(const char* what, Box box, int colour) {
    const auto& memory = screen().hardware.video.memory;
    for (int y = std::max(box.top, 0); y <= std::min(box.bottom, zelvane::kScreenHeight - 1); ++y)
        for (int x = std::max(box.left, 0); x <= std::min(box.right, zelvane::kScreenWidth - 1); ++x) {
            const std::uint8_t p = memory[static_cast<std::size_t>(y) * zelvane::kScreenWidth + x];
            if (p != kUntouched && p != colour) fault(what, "pixel (%d, %d) in colour %u, not %d", x, y, p, colour);
        }
}

void expect_sane_colour_registers(const char* what) {
    const zelvane::Video& video = screen().hardware.video;
    for (int i = 0; i < 16; ++i) {
        if (video.palette[i] > 63) fault(what, "palette register %d holds %u", i, video.palette[i]);
        for (int c = 0; c < 3; ++c)
            if (video.dac[i][c] > 63) fault(what, "DAC register %d holds %u", i, video.dac[i][c]);
    }
}

void fault(const char* what, const char* format, ...) {
    std::fprintf(stderr, "%s: ", what);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::abort();
}

} // namespace fuzz
