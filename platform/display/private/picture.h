// The picture as the monitor shows it (the shared screen renderer does the colours and the
// pointer), plus what decides whether the window must draw again.
#pragma once
#include <cstdint>
#include <vector>

#include "zelvane/machine.h"
#include "zelvane/screen.h"

namespace zelvane::display {

struct Frame {
    ScreenSize size;
    std::vector<std::uint8_t> rgb; // three bytes per pixel, row after row
};

void compose(const Machine& machine, bool with_pointer, Frame& frame);

// What the picture depends on besides video memory: a change of any of these needs a redraw.
struct PointerLook {
    bool visible = false;
    int x = 0, y = 0;
    std::uint64_t shape_hash = 0;
    bool operator==(const PointerLook&) const = default;
};
PointerLook pointer_look(const Machine& machine);

} // namespace zelvane::display
