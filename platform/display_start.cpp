// Switching the monitor on: the program that creates the machine starts the display process
// beside it when there is a screen to show it on.  Children attach to the same machine and
// never start a second display.
#include "zelvane/machine.h"
#include "machine_shared.h"
#include "zelvane/host.h"

#include <cstdlib>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelvane {

namespace {

constexpr const char* kDisplayProgram = "zelvane-display";

bool display_available() {
    if (std::getenv("ZELVANE_HEADLESS")) return false;
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

} // namespace

void start_display(Machine& m, int fd) {
    if (!display_available()) return;
    // beside the program first, then along PATH
    const std::string beside = executable_directory();
    std::string program = host::join(beside, kDisplayProgram);
    if (beside.empty() || !host::is_program_file(program)) program = host::find_on_path(kDisplayProgram).value_or("");
    if (program.empty()) return; // no window yet: the programs run on, unseen
    std::string fd_text = std::to_string(fd);
    std::string creator = std::to_string(getpid());
    if (const host::Started display = host::spawn(program, {program, "--fd", fd_text, "--creator", creator}))
        m.display_pid.store(display.pid);
}

} // namespace zelvane
