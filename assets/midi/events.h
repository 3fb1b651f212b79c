// A score laid out as channel messages in time order, the common ground of both file writers.
#pragma once

#include "midi/score.h"

#include <cstdint>
#include <vector>

namespace zelvane::midi {

struct Event {
    std::uint32_t tick = 0;
    std::uint8_t status = 0; // the channel message's status byte, channel included
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    int size() const { return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2; }
};

// One part's set-up (program, volume, pan) at tick 0 and its notes as note-on and note-off
// messages, sorted by tick; at one tick the releases come first, so a key struck again on the
// same tick sounds anew.
std::vector<Event> part_events(const Part& part);

} // namespace zelvane::midi
