// The front's eye on the machine.
#include "zelvane/screen_watcher.h"

namespace zelvane::fronts {

ScreenWatcher::ScreenWatcher(Machine& machine, std::function<void()> changed)
    : machine_(machine), changed_(std::move(changed)), thread_([this] { run(); }) {}

ScreenWatcher::~ScreenWatcher() {
    stop();
}

void ScreenWatcher::arm(std::uint32_t shown) {
    {
        std::lock_guard lock(mutex_);
        armed_ = true;
        shown_ = shown;
    }
    armed_cv_.notify_one();
}

void ScreenWatcher::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stop_ && !thread_.joinable()) return;
        stop_ = true;
    }
    armed_cv_.notify_one();
    // wakes the futex wait below; the programs are being switched off, a redraw costs nothing
    video_changed(machine_);
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void ScreenWatcher::run() {
    for (;;) {
        std::uint32_t shown = 0;
        {
            std::unique_lock lock(mutex_);
            armed_cv_.wait(lock, [this] { return armed_ || stop_; });
            if (stop_) return;
            armed_ = false;
            shown = shown_;
        }
        // No timeout: a still screen costs nothing, and stop() bumps the generation to end the wait.
        while (wait_video_change(machine_, shown, -1) == shown) {
            std::lock_guard lock(mutex_);
            if (stop_) return;
        }
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            // an arm made during the wait is answered by this word: whoever hears it arms again
            // with what it then shows, so one change never makes two words
            armed_ = false;
        }
        changed_();
    }
}

} // namespace zelvane::fronts
