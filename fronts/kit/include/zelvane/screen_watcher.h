// A front's eye on the machine: a thread that sleeps on the machine's futex until the screen
// changes after the generation it was last shown, then says so once; it sleeps again only when
// armed anew, so a program drawing pixel by pixel wakes it once per frame shown, not once per pixel.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "zelvane/machine.h"

namespace zelvane::fronts {

class ScreenWatcher {
  public:
    // changed() runs on the watcher's thread: it must only hand the word on.
    ScreenWatcher(Machine& machine, std::function<void()> changed);
    ~ScreenWatcher();
    ScreenWatcher(const ScreenWatcher&) = delete;
    ScreenWatcher& operator=(const ScreenWatcher&) = delete;

    // Calls changed() once the video generation differs from `shown`.
    void arm(std::uint32_t shown);
    void stop();

  private:
    void run();

    Machine& machine_;
    std::function<void()> changed_;
    std::mutex mutex_;
    std::condition_variable armed_cv_;
    bool armed_ = false, stop_ = false;
    std::uint32_t shown_ = 0;
    std::thread thread_;
};

} // namespace zelvane::fronts
