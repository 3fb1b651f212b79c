// The learner's input on its way into the machine.  Over a slow link presses, releases and keys
// arrive in bunches; put into the machine at once, a press and its release, or two clicks, land
// before any program looks, and clicks are lost.  The queue hands the machine a press, a release
// or a key only once a program has read the one before (as the test driver's steps wait), and a
// press only once a program waits for input again, or a short limit has passed (for a program
// that does not look); pointer moves waiting between them collapse to the last.
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

#include "messages.h"
#include "zelvane/machine.h"

namespace zelvane::web {

class InputQueue {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kLimit = std::chrono::milliseconds(1000); // for a program that does not look
    static constexpr auto kLook = std::chrono::milliseconds(5);     // how often to look meanwhile

    // Moves, presses, releases and keys; other messages are not input.
    void push(const PageMessage& message);
    // Puts into the machine what may go now; the time to look again, or nothing when the queue
    // is empty.
    std::optional<Clock::time_point> pump(Machine& machine, Clock::time_point now);
    bool empty() const { return waiting_.empty(); }
    std::size_t size() const { return waiting_.size(); }

  private:
    bool may_go(const PageMessage& next, const Machine& machine, Clock::time_point now) const;

    std::deque<PageMessage> waiting_;
    bool holding_ = false;  // a press, release or key went in and has not been read yet
    bool mouse_ = false;    // it was the mouse's
    std::uint32_t seq_ = 0; // the input sequence it went in with
    Clock::time_point given_at_{};
};

} // namespace zelvane::web
