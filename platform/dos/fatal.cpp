// The key a fatal message waits for: from the machine's keyboard when someone can type into it
// (a window shows it, or the test driver made it), else from a terminal; with neither it does
// not wait at all, so a program started from a script never hangs on its last message.
#include "bios.h"
#include "dos.h"
#include "zelvane/machine.h"

#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace {

bool machine_takes_keys(const zelvane::Machine& m) {
    const std::int32_t display = m.session.display_pid.load();
    if (display > 0 && kill(display, 0) == 0) return true;
    // The test driver is no program of the session, so it holds no program slot.
    const std::int32_t creator = m.session.creator_pid.load();
    if (creator <= 0 || creator == getpid()) return false;
    for (const auto& slot : m.session.programs)
        if (slot.pid.load() == creator) return false;
    return kill(creator, 0) == 0;
}

} // namespace

void dos_fatal_keywait(void) {
    if (const zelvane::Machine* m = zelvane::machine_if_any(); m && machine_takes_keys(*m)) {
        bioskey(0);
        return;
    }
    if (!isatty(STDIN_FILENO)) return;
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char key = 0;
    (void)!read(STDIN_FILENO, &key, 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}
