// A cheap summary of the pointer, so that a still screen costs no conversion.
#include "picture.h"

namespace zelvane::display {

PointerLook pointer_look(const Machine& machine) {
    const MouseDriver& mouse = machine.hardware.mouse;
    PointerLook look;
    look.visible = mouse.present && mouse.visible >= 0;
    look.x = mouse.x;
    look.y = mouse.y;
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (auto w : mouse.shape.screen_mask)
        mix(w);
    for (auto w : mouse.shape.cursor_mask)
        mix(w);
    mix(static_cast<std::uint16_t>(mouse.shape.hot_x));
    mix(static_cast<std::uint16_t>(mouse.shape.hot_y));
    look.shape_hash = h;
    return look;
}

} // namespace zelvane::display
