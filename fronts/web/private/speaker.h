// The session's loudspeaker for the page: the machine's sound card played in blocks of about
// 20 ms paced by the clock, each handed to the server as a message for the page.  A page that
// runs the chip itself gets the card's writes and its sample channel (card_message.h); any other
// gets the card rendered here:
//   u8 'S', u32 rate, then one byte a frame: mono, 8-bit mu-law, at half the chip's rate.
// Made while the page plays sound; while it lives it is the machine's player.  Once the card has
// rested a second it gives the clock back to the machine and sleeps until a program writes.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "protocol.h"
#include "zelvane/card_player.h"
#include "zelvane/machine.h"

namespace zelvane::web {

inline constexpr int kPageSoundRate = kChipRate / 2;

// How the page plays the sound, as its sound switch says: not at all, the server's rendering,
// or the card's writes on a chip of its own.
enum class PageSound { Off, Rendered, Chip };

class WebSpeaker {
  public:
    // block() runs on the speaker's thread: it must only hand the message on.
    WebSpeaker(Machine& machine, PageSound how, std::function<void(std::vector<std::uint8_t>)> block);

    PageSound how() const { return how_; }
    // The page's chip missed blocks (they were dropped, or it came back on a new socket): the
    // next block gives it the chip's whole state again.
    void restate() { player_.restate(); }

  private:
    PageSound how_;
    fronts::PacedPlayer player_;
};

// G.711 mu-law of a 16-bit sample.
std::uint8_t mu_law(std::int16_t sample);
// The page's message for stereo frames at the chip's rate: left and right mixed, pairs of frames
// averaged.
std::vector<std::uint8_t> page_sound_block(std::span<const std::int16_t> stereo);

} // namespace zelvane::web
