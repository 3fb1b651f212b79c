// Maps SDL's physical keys to the codes the BIOS put into its buffer on a US keyboard: the key's
// scan code with its character, shifted or with Ctrl where that changes it.
#include "keymap.h"

#include <array>

namespace zelvane::display {
namespace {

struct Key {
    SDL_Scancode scancode;
    std::uint8_t bios_scan;
    char plain, shifted;
};

// Keys that carry a character.
constexpr std::array<Key, 48> character_keys{{
    {SDL_SCANCODE_1, 0x02, '1', '!'},  {SDL_SCANCODE_2, 0x03, '2', '@'},  {SDL_SCANCODE_3, 0x04, '3', '#'},
    {SDL_SCANCODE_4, 0x05, '4', '$'},  {SDL_SCANCODE_5, 0x06, '5', '%'},  {SDL_SCANCODE_6, 0x07, '6', '^'},
    {SDL_SCANCODE_7, 0x08, '7', '&'},  {SDL_SCANCODE_8, 0x09, '8', '*'},  {SDL_SCANCODE_9, 0x0A, '9', '('},
    {SDL_SCANCODE_0, 0x0B, '0', ')'},  {SDL_SCANCODE_MINUS, 0x0C, '-', '_'}, {SDL_SCANCODE_EQUALS, 0x0D, '=', '+'},
    {SDL_SCANCODE_Q, 0x10, 'q', 'Q'},  {SDL_SCANCODE_W, 0x11, 'w', 'W'},  {SDL_SCANCODE_E, 0x12, 'e', 'E'},
    {SDL_SCANCODE_R, 0x13, 'r', 'R'},  {SDL_SCANCODE_T, 0x14, 't', 'T'},  {SDL_SCANCODE_Y, 0x15, 'y', 'Y'},
    {SDL_SCANCODE_U, 0x16, 'u', 'U'},  {SDL_SCANCODE_I, 0x17, 'i', 'I'},  {SDL_SCANCODE_O, 0x18, 'o', 'O'},
    {SDL_SCANCODE_P, 0x19, 'p', 'P'},  {SDL_SCANCODE_LEFTBRACKET, 0x1A, '[', '{'},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, ']', '}'},
    {SDL_SCANCODE_A, 0x1E, 'a', 'A'},  {SDL_SCANCODE_S, 0x1F, 's', 'S'},  {SDL_SCANCODE_D, 0x20, 'd', 'D'},
    {SDL_SCANCODE_F, 0x21, 'f', 'F'},  {SDL_SCANCODE_G, 0x22, 'g', 'G'},  {SDL_SCANCODE_H, 0x23, 'h', 'H'},
    {SDL_SCANCODE_J, 0x24, 'j', 'J'},  {SDL_SCANCODE_K, 0x25, 'k', 'K'},  {SDL_SCANCODE_L, 0x26, 'l', 'L'},
    {SDL_SCANCODE_SEMICOLON, 0x27, ';', ':'}, {SDL_SCANCODE_APOSTROPHE, 0x28, '\'', '"'},
    {SDL_SCANCODE_GRAVE, 0x29, '`', '~'}, {SDL_SCANCODE_BACKSLASH, 0x2B, '\\', '|'},
    {SDL_SCANCODE_Z, 0x2C, 'z', 'Z'},  {SDL_SCANCODE_X, 0x2D, 'x', 'X'},  {SDL_SCANCODE_C, 0x2E, 'c', 'C'},
    {SDL_SCANCODE_V, 0x2F, 'v', 'V'},  {SDL_SCANCODE_B, 0x30, 'b', 'B'},  {SDL_SCANCODE_N, 0x31, 'n', 'N'},
    {SDL_SCANCODE_M, 0x32, 'm', 'M'},  {SDL_SCANCODE_COMMA, 0x33, ',', '<'}, {SDL_SCANCODE_PERIOD, 0x34, '.', '>'},
    {SDL_SCANCODE_SLASH, 0x35, '/', '?'}, {SDL_SCANCODE_SPACE, 0x39, ' ', ' '},
}};

struct FixedKey {
    SDL_Scancode scancode;
    std::uint16_t code;
};

// Keys whose code does not depend on Shift.
constexpr std::array<FixedKey, 26> fixed_keys{{
    {SDL_SCANCODE_ESCAPE, 0x011B},    {SDL_SCANCODE_RETURN, 0x1C0D},   {SDL_SCANCODE_KP_ENTER, 0x1C0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E08}, {SDL_SCANCODE_TAB, 0x0F09},      {SDL_SCANCODE_UP, 0x4800},
    {SDL_SCANCODE_DOWN, 0x5000},      {SDL_SCANCODE_LEFT, 0x4B00},     {SDL_SCANCODE_RIGHT, 0x4D00},
    {SDL_SCANCODE_HOME, 0x4700},      {SDL_SCANCODE_END, 0x4F00},      {SDL_SCANCODE_PAGEUP, 0x4900},
    {SDL_SCANCODE_PAGEDOWN, 0x5100},  {SDL_SCANCODE_INSERT, 0x5200},   {SDL_SCANCODE_DELETE, 0x5300},
    {SDL_SCANCODE_F1, 0x3B00},        {SDL_SCANCODE_F2, 0x3C00},       {SDL_SCANCODE_F3, 0x3D00},
    {SDL_SCANCODE_F4, 0x3E00},        {SDL_SCANCODE_F5, 0x3F00},       {SDL_SCANCODE_F6, 0x4000},
    {SDL_SCANCODE_F7, 0x4100},        {SDL_SCANCODE_F8, 0x4200},       {SDL_SCANCODE_F9, 0x4300},
    {SDL_SCANCODE_F10, 0x4400},       {SDL_SCANCODE_F11, 0x8500},
}};

} // namespace

std::optional<std::uint16_t> bios_code(SDL_Scancode scancode, std::uint16_t modifiers) {
    for (const FixedKey& key : fixed_keys)
        if (key.scancode == scancode) return key.code;
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const bool caps = (modifiers & KMOD_CAPS) != 0;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    for (const Key& key : character_keys) {
        if (key.scancode != scancode) continue;
        const bool letter = key.plain >= 'a' && key.plain <= 'z';
        if (ctrl && letter) return static_cast<std::uint16_t>(key.bios_scan << 8 | (key.plain - 'a' + 1));
        const bool upper = letter ? (shift != caps) : shift;
        const char c = upper ? key.shifted : key.plain;
        return static_cast<std::uint16_t>(key.bios_scan << 8 | static_cast<std::uint8_t>(c));
    }
    return std::nullopt;
}

} // namespace zelvane::display
