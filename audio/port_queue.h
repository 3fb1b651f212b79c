// The FM port's writes as a player takes them, in place and in stamp order: what the renderer
// plays here and what the relay hands on read the ring the same way.
#pragma once

#include <zelvane/sound_card.h>

#include <cstdint>

namespace zelvane::audio {

class PortQueue {
  public:
    explicit PortQueue(FmPort& port) : port_(port), applied_(port.applied.load(std::memory_order_relaxed)) {
        written_ = port_.written.load(std::memory_order_acquire);
        // a port written while nobody played it has lapped the ring: what is left is what counts
        if (written_ - applied_ > kFmRingWrites) applied_ = written_ - kFmRingWrites;
    }
    ~PortQueue() { port_.applied.store(applied_, std::memory_order_release); }
    PortQueue(const PortQueue&) = delete;
    PortQueue& operator=(const PortQueue&) = delete;

    const FmWrite* front() {
        if (applied_ == written_) written_ = port_.written.load(std::memory_order_acquire);
        if (applied_ == written_) return nullptr;
        next_ = port_.ring[applied_ % kFmRingWrites];
        return &next_;
    }
    void pop() { ++applied_; }
    std::uint64_t applied() const { return applied_; }

  private:
    FmPort& port_;
    std::uint64_t applied_;
    std::uint64_t written_;
    FmWrite next_{};
};

} // namespace zelvane::audio
