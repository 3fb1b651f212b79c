// What the page sends: the learner's pointer, buttons and keys, and its word that it has drawn
// a frame and can take the next.  Every message is a few bytes, little-endian:
//   'M' i16 x, i16 y            the pointer moved to screen pixel (x, y)
//   'D' u8 button, i16 x, i16 y a button went down there (0 left, 1 right, 2 middle)
//   'U' u8 button, i16 x, i16 y a button came up there
//   'K' u16 code                a key as the BIOS reports it (scan code << 8 | character)
//   'A'                         the last frame is drawn
//   'S' u8 how                  the page plays no sound (0), the server's rendering (1), or the
//                               card's writes on a chip of its own (2)
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "protocol.h"
#include "speaker.h"
#include "zelvane/machine.h"

namespace zelvane::web {

struct PageMessage {
    enum class Kind { Move, Press, Release, Key, Drawn, Sound, Ping } kind = Kind::Drawn;
    int button = 0;
    int x = 0, y = 0;
    std::uint16_t code = 0;
    PageSound sound = PageSound::Off;
};

// The message in bytes, or nothing when they are not one of the messages above.
std::optional<PageMessage> parse_message(std::span<const std::uint8_t> bytes);

// Puts the learner's input into the machine as the window does: the pointer goes to the
// place first, then the button changes or the key enters the BIOS buffer.
void apply(Machine& machine, const PageMessage& message);

} // namespace zelvane::web
