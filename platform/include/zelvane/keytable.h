// The keyboard as the BIOS reported it on a US keyboard, by physical key: one table for every
// front.  Keys are named by their USB HID usage (the numbering SDL's scancodes follow) and by
// the name browsers give the same key (KeyboardEvent.code), so the window and the web page put
// the same codes into the BIOS buffer: scan code in the high byte, character in the low byte.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

namespace zelvane {

struct PhysicalKey {
    std::uint16_t usage;   // USB HID usage on the keyboard page
    const char* code_name; // the browser's name of the key
};

struct KeyModifiers {
    bool shift = false, caps = false, ctrl = false;
};

// Every key that has a BIOS code.
std::span<const PhysicalKey> physical_keys();

// The BIOS code of a press of the key with the given usage, or nothing for keys the BIOS
// ignores (the modifiers themselves) and keys a front keeps for itself (F12).
std::optional<std::uint16_t> bios_key(std::uint16_t usage, KeyModifiers modifiers);

} // namespace zelvane
