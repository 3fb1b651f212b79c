// The frame clock of the player: the header's interval in 1/70 s turned into whole-millisecond
// waits whose sum keeps to the exact time, so a long loop does not drift.
#pragma once
#include <cstdint>

namespace zelvane::fli {

class Pacing {
  public:
    // An interval of 0 asks for no wait at all; one tick is taken so the loop still sleeps.
    explicit Pacing(std::uint16_t speed_ticks) : ticks_(speed_ticks == 0 ? 1 : speed_ticks) {}

    // The wait after the next frame.
    unsigned next_delay_ms() {
        elapsed_ticks_ += ticks_;
        const std::uint64_t due_ms = elapsed_ticks_ * 1000 / kTicksPerSecond;
        const auto wait = static_cast<unsigned>(due_ms - waited_ms_);
        waited_ms_ = due_ms;
        return wait;
    }

  private:
    static constexpr std::uint64_t kTicksPerSecond = 70;
    std::uint64_t ticks_;
    std::uint64_t elapsed_ticks_ = 0;
    std::uint64_t waited_ms_ = 0;
};

} // namespace zelvane::fli
