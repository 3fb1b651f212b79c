// What the window's picture depends on besides video memory, so that a still screen costs no
// conversion: the pointer's position, visibility and shape.
#pragma once
#include <cstdint>

#include "zelvane/machine.h"

namespace zelvane::display {

// A change of any of these needs a redraw.
struct PointerLook {
    bool visible = false;
    int x = 0, y = 0;
    std::uint64_t shape_hash = 0;
    bool operator==(const PointerLook&) const = default;
};
PointerLook pointer_look(const Machine& machine);

} // namespace zelvane::display
