// The US keyboard's BIOS codes by physical key: the key's scan code with its character, shifted
// or with Ctrl where that changes it.
#include "zelvane/keytable.h"

#include <array>

namespace zelvane {
namespace {

// Turns a key's usage number and the modifiers held with it into the BIOS word of character and
// scan code. Two constant tables hold the keys, one whose character varies with the modifiers and
// one whose whole code is stored ready. The lookup searches the ready codes first and composes a
// code only for a character key, while the list of physical keys joins both tables at compile
// time.
struct CharacterKey {
    PhysicalKey key;
    std::uint8_t bios_scan;
    char plain, shifted;
};

// Keys that carry a character.
constexpr std::array<CharacterKey, 48> character_keys{{
    {{30, "Digit1"}, 0x02, '1', '!'},     {{31, "Digit2"}, 0x03, '2', '@'},      {{32, "Digit3"}, 0x04, '3', '#'},
    {{33, "Digit4"}, 0x05, '4', '$'},     {{34, "Digit5"}, 0x06, '5', '%'},      {{35, "Digit6"}, 0x07, '6', '^'},
    {{36, "Digit7"}, 0x08, '7', '&'},     {{37, "Digit8"}, 0x09, '8', '*'},      {{38, "Digit9"}, 0x0A, '9', '('},
    {{39, "Digit0"}, 0x0B, '0', ')'},     {{45, "Minus"}, 0x0C, '-', '_'},       {{46, "Equal"}, 0x0D, '=', '+'},
    {{20, "KeyQ"}, 0x10, 'q', 'Q'},       {{26, "KeyW"}, 0x11, 'w', 'W'},        {{8, "KeyE"}, 0x12, 'e', 'E'},
    {{21, "KeyR"}, 0x13, 'r', 'R'},       {{23, "KeyT"}, 0x14, 't', 'T'},        {{28, "KeyY"}, 0x15, 'y', 'Y'},
    {{24, "KeyU"}, 0x16, 'u', 'U'},       {{12, "KeyI"}, 0x17, 'i', 'I'},        {{18, "KeyO"}, 0x18, 'o', 'O'},
    {{19, "KeyP"}, 0x19, 'p', 'P'},       {{47, "BracketLeft"}, 0x1A, '[', '{'}, {{48, "BracketRight"}, 0x1B, ']', '}'},
    {{4, "KeyA"}, 0x1E, 'a', 'A'},        {{22, "KeyS"}, 0x1F, 's', 'S'},        {{7, "KeyD"}, 0x20, 'd', 'D'},
    {{9, "KeyF"}, 0x21, 'f', 'F'},        {{10, "KeyG"}, 0x22, 'g', 'G'},        {{11, "KeyH"}, 0x23, 'h', 'H'},
    {{13, "KeyJ"}, 0x24, 'j', 'J'},       {{14, "KeyK"}, 0x25, 'k', 'K'},        {{15, "KeyL"}, 0x26, 'l', 'L'},
    {{51, "Semicolon"}, 0x27, ';', ':'},  {{52, "Quote"}, 0x28, '\'', '"'},      {{53, "Backquote"}, 0x29, '`', '~'},
    {{49, "Backslash"}, 0x2B, '\\', '|'}, {{29, "KeyZ"}, 0x2C, 'z', 'Z'},        {{27, "KeyX"}, 0x2D, 'x', 'X'},
    {{6, "KeyC"}, 0x2E, 'c', 'C'},        {{25, "KeyV"}, 0x2F, 'v', 'V'},        {{5, "KeyB"}, 0x30, 'b', 'B'},
    {{17, "KeyN"}, 0x31, 'n', 'N'},       {{16, "KeyM"}, 0x32, 'm', 'M'},        {{54, "Comma"}, 0x33, ',', '<'},
    {{55, "Period"}, 0x34, '.', '>'},     {{56, "Slash"}, 0x35, '/', '?'},       {{44, "Space"}, 0x39, ' ', ' '},
}};

struct FixedKey {
    PhysicalKey key;
    // The complete word, scan code already in the high byte: Enter's 0x1C0D is scan 0x1C with
    // character 0x0D. The arrows have a low byte of 0, since they carry no character.
    std::uint16_t code;
};

// Keys whose code does not depend on Shift.
constexpr std::array<FixedKey, 26> fixed_keys{{
    {{41, "Escape"}, 0x011B},     {{40, "Enter"}, 0x1C0D},   {{88, "NumpadEnter"}, 0x1C0D}, {{42, "Backspace"}, 0x0E08},
    {{43, "Tab"}, 0x0F09},        {{82, "ArrowUp"}, 0x4800}, {{81, "ArrowDown"}, 0x5000},   {{80, "ArrowLeft"}, 0x4B00},
    {{79, "ArrowRight"}, 0x4D00}, {{74, "Home"}, 0x4700},    {{77, "End"}, 0x4F00},         {{75, "PageUp"}, 0x4900},
    {{78, "PageDown"}, 0x5100},   {{73, "Insert"}, 0x5200},  {{76, "Delete"}, 0x5300},      {{58, "F1"}, 0x3B00},
    {{59, "F2"}, 0x3C00},         {{60, "F3"}, 0x3D00},      {{61, "F4"}, 0x3E00},          {{62, "F5"}, 0x3F00},
    {{63, "F6"}, 0x4000},         {{64, "F7"}, 0x4100},      {{65, "F8"}, 0x4200},          {{66, "F9"}, 0x4300},
    {{67, "F10"}, 0x4400},        {{68, "F11"}, 0x8500},
}};

// The size follows the two tables, 48 + 26 = 74. A table's declared count must equal its rows, or
// zeroed keys end up in this list.
constexpr std::array<PhysicalKey, character_keys.size() + fixed_keys.size()> all_keys = [] {
    std::array<PhysicalKey, character_keys.size() + fixed_keys.size()> keys{};
    std::size_t n = 0;
    for (const CharacterKey& k : character_keys)
        keys[n++] = k.key;
    for (const FixedKey& k : fixed_keys)
        keys[n++] = k.key;
    return keys;
}();

} // namespace

// The span views static storage, so it stays valid for the life of the program.
std::span<const PhysicalKey> physical_keys() {
    return all_keys;
}

std::optional<std::uint16_t> bios_key(std::uint16_t usage, KeyModifiers modifiers) {
    for (const FixedKey& key : fixed_keys)
        if (key.key.usage == usage) return key.code;
    for (const CharacterKey& key : character_keys) {
        if (key.key.usage != usage) continue;
        // Only letters react to Ctrl and Caps Lock here; the test relies on a to z being
        // contiguous, as in ASCII.
        const bool letter = key.plain >= 'a' && key.plain <= 'z';
        // Ctrl numbers the letters from 1, so Ctrl+C gives 0x2E03. Shift is not looked at yet, so
        // Ctrl+Shift+C gives the same.
        if (modifiers.ctrl && letter) return static_cast<std::uint16_t>(key.bios_scan << 8 | (key.plain - 'a' + 1));
        // Shift and Caps Lock cancel each other on a letter: both together give 'a', either one
        // 'A'. Caps Lock leaves '1' as it is.
        const bool upper = letter ? (modifiers.shift != modifiers.caps) : modifiers.shift;
        const char c = upper ? key.shifted : key.plain;
        return static_cast<std::uint16_t>(key.bios_scan << 8 | static_cast<std::uint8_t>(c));
    }
    // A key in neither table has no code, which differs from a code of 0.
    return std::nullopt;
}

} // namespace zelvane
