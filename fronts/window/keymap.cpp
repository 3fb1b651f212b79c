// The window's keys: SDL's scancodes follow the USB HID usages, so the machine's shared key
// table answers for them directly.
#include "keymap.h"

#include "zelvane/keytable.h"

namespace zelvane::display {

static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_1 == 30 && SDL_SCANCODE_ESCAPE == 41 && SDL_SCANCODE_F1 == 58 &&
                  SDL_SCANCODE_UP == 82 && SDL_SCANCODE_KP_ENTER == 88,
              "SDL scancodes are USB HID usages");

std::optional<std::uint16_t> bios_code(SDL_Scancode scancode, std::uint16_t modifiers) {
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return std::nullopt;
    KeyModifiers held;
    held.shift = (modifiers & KMOD_SHIFT) != 0;
    held.caps = (modifiers & KMOD_CAPS) != 0;
    held.ctrl = (modifiers & KMOD_CTRL) != 0;
    return bios_key(static_cast<std::uint16_t>(scancode), held);
}

} // namespace zelvane::display
