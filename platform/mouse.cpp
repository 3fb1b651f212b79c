// The mouse driver as the programs see it through int 33h: a position clamped to limits,
// per-button press and release records, and a show/hide counter that must balance.
#include "zelvane/machine.h"
#include "services.h"

namespace zelvane {

void reset_mouse_state(MouseDriver& mouse) {
    mouse.x = kScreenWidth / 2;
    mouse.y = kScreenHeight / 2;
    mouse.press = {};
    mouse.release = {};
    mouse.visible = -1;
    mouse.min_x = 0;
    mouse.max_x = kScreenWidth - 1;
    mouse.min_y = 0;
    mouse.max_y = kScreenHeight - 1;
    mouse.moved_by_program++;
}

} // namespace zelvane
