// The steps that look without touching: a snapshot of the screen, and the expectations of a
// pixel, a colour, the video mode, a running program and what the programs wrote.
#include "zelvane/drive.h"
#include "zelvane/host.h"
#include "zelvane/program_lookup.h"
#include "zelvane/screen.h"

#include <cstdio>
#include <strings.h>

namespace zelvane::drive {

StepResult Session::snapshot(const std::string& png_path) {
    const Video& video = machine().hardware.video;
    std::string error;
    if (!write_png(png_path, screen_size(video), render_screen(video), &error))
        return StepResult::error("snapshot: " + error);
    return StepResult::held();
}

StepResult Session::expect_pixel(int x, int y, int index) {
    const Video& video = machine().hardware.video;
    const ScreenSize size = screen_size(video);
    if (x < 0 || y < 0 || x >= size.width || y >= size.height)
        return StepResult::failed("pixel: (" + std::to_string(x) + ", " + std::to_string(y) + ") is off the " +
                                  std::to_string(size.width) + "x" + std::to_string(size.height) + " screen");
    const int seen = video.memory[static_cast<std::size_t>(y) * size.width + x];
    if (seen != index) return StepResult::failed("pixel: colour " + std::to_string(seen));
    return StepResult::held();
}

StepResult Session::expect_rgb(int x, int y, Rgb colour) {
    const Rgb seen = screen_pixel(machine().hardware.video, x, y);
    if (seen != colour) {
        char text[8];
        std::snprintf(text, sizeof text, "%02X%02X%02X", seen[0], seen[1], seen[2]);
        return StepResult::failed(std::string("rgb: ") + text);
    }
    return StepResult::held();
}

StepResult Session::expect_mode(int mode) {
    const int seen = machine().hardware.video.mode;
    if (seen != mode) {
        char text[16];
        std::snprintf(text, sizeof text, "mode %02X", seen);
        return StepResult::failed(text);
    }
    return StepResult::held();
}

StepResult Session::expect_running(std::string_view name) {
    const std::string want(host::without_dos_extension(name));
    std::string names;
    for (const ProgramSlot& slot : machine().session.programs) {
        if (slot.pid.load() == 0 || !process_alive(slot.pid.load())) continue;
        if (strcasecmp(slot.name, want.c_str()) == 0) return StepResult::held();
        names += std::string(" ") + slot.name;
    }
    return StepResult::failed("running: not running; running now:" + (names.empty() ? std::string(" none") : names));
}

StepResult Session::expect_stdout(std::string_view text) {
    if (output().find(text) != std::string::npos) return StepResult::held();
    std::string tail = stdout_.size() > 400 ? "..." + stdout_.substr(stdout_.size() - 400) : stdout_;
    return StepResult::failed("stdout: not found in what was written: \"" + tail + "\"");
}

} // namespace zelvane::drive
