// The session's loudspeaker for the page: a thread that plays the machine's sound card as the
// window's speaker does, in blocks of about 20 ms paced by the clock, and hands each block to the
// server as a message for the page:
//   u8 'S', u32 rate, then one byte a frame: mono, 8-bit mu-law, at half the chip's rate.
// Made while the page plays sound; while it lives it is the machine's player.  Once the card has
// rested a second it gives the clock back to the machine and sleeps until a program writes.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <thread>
#include <vector>

#include "zelvane/machine.h"

namespace zelvane::web {

inline constexpr std::uint8_t kSoundMessage = 'S';
inline constexpr int kPageSoundRate = kChipRate / 2;

class WebSpeaker {
  public:
    // block() runs on the speaker's thread: it must only hand the message on.
    WebSpeaker(Machine& machine, std::function<void(std::vector<std::uint8_t>)> block);
    ~WebSpeaker();
    WebSpeaker(const WebSpeaker&) = delete;
    WebSpeaker& operator=(const WebSpeaker&) = delete;

  private:
    void run();

    Machine& machine_;
    std::function<void(std::vector<std::uint8_t>)> block_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// G.711 mu-law of a 16-bit sample.
std::uint8_t mu_law(std::int16_t sample);
// The page's message for stereo frames at the chip's rate: left and right mixed, pairs of frames
// averaged.
std::vector<std::uint8_t> page_sound_block(std::span<const std::int16_t> stereo);

} // namespace zelvane::web
