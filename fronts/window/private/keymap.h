// The keyboard as the BIOS reported it: SDL key events become 16-bit codes, scan code in the high
// byte and character in the low byte, as a US keyboard produced them.
#pragma once
#include <cstdint>
#include <optional>

#include <SDL2/SDL_keyboard.h>

namespace zelvane::display {

// The BIOS code of a key press with its modifiers, or nothing for keys the BIOS ignores
// (the modifiers themselves, and keys the window keeps for itself).
std::optional<std::uint16_t> bios_code(SDL_Scancode scancode, std::uint16_t modifiers);

} // namespace zelvane::display
