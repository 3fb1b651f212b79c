// The picture hold of a mode switch: a monitor keeps its old picture while it syncs to a new
// mode, so here a program's switch into graphics (which clears the screen) is not shown until the
// program has drawn its screen and turns to wait, pause or end.  Only programs of the session hold
// (a test that only uses a machine draws straight through), and never for longer than
// kPictureHoldMs, so one that hangs or dies with the hold leaves the screen to the next change.
#include "zelvane/machine.h"

#include <ctime>
#include <unistd.h>

namespace zelvane {

namespace {

std::int64_t now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Gives the hold up if `pid` holds it, and shows what was drawn meanwhile.
void give_up(Machine& m, std::int32_t pid) {
    Video& video = m.hardware.video;
    std::int32_t holder = pid;
    if (video.held_by.compare_exchange_strong(holder, 0)) video_changed(m);
}

} // namespace

void hold_picture(Machine& m) {
    if (!program_slot()) return;
    Video& video = m.hardware.video;
    video.held_since_ms.store(now_ms());
    video.held_by.store(static_cast<std::int32_t>(getpid()));
}

void release_picture(Machine& m) {
    if (m.hardware.video.held_by.load(std::memory_order_acquire) == 0) return;
    give_up(m, static_cast<std::int32_t>(getpid()));
}

bool picture_held(Machine& m) {
    Video& video = m.hardware.video;
    const std::int32_t holder = video.held_by.load(std::memory_order_acquire);
    if (holder == 0) return false;
    if (now_ms() - video.held_since_ms.load() < kPictureHoldMs) return true;
    give_up(m, holder);
    return false;
}

} // namespace zelvane
