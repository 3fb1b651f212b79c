// SDL keys to the BIOS codes a US keyboard produced.
#include <gtest/gtest.h>

#include "keymap.h"
#include "zelvane/test/case_name.h"

using zelvane::display::bios_code;

// The code is a word with the key's scan code in the high byte and the character in the low one:
// 0x1E61 is key 0x1E with 'a' (0x61). Keys without a character, such as the arrows, have zero in
// the low byte.
struct KeyCase {
    const char* name;
    SDL_Scancode scancode;
    std::uint16_t modifiers;
    // An int is used so that -1 stays apart from every 16-bit code.
    int code; // -1: no code
};

class BiosCode : public testing::TestWithParam<KeyCase> {};

TEST_P(BiosCode, IsTheUsKeyboardsCode) {
    const KeyCase& c = GetParam();
    const auto code = bios_code(c.scancode, c.modifiers);
    if (c.code < 0)
        EXPECT_FALSE(code.has_value());
    else
        EXPECT_EQ(code.value_or(0), c.code);
}

// Caps Lock and Shift cancel each other on a letter, so both together give 0x61 again, while Caps
// Lock alone leaves the digit 3 at 0x33. Ctrl turns a letter into its place in the alphabet: C
// gives 0x03 and keeps its scan code 0x2E.
INSTANTIATE_TEST_SUITE_P(
    Keys, BiosCode,
    testing::Values(
        KeyCase{"LetterA", SDL_SCANCODE_A, KMOD_NONE, 0x1E61}, KeyCase{"ShiftedA", SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41},
        KeyCase{"CapsLockA", SDL_SCANCODE_A, KMOD_CAPS, 0x1E41},
        KeyCase{"CapsAndShiftA", SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 0x1E61},
        KeyCase{"CtrlC", SDL_SCANCODE_C, KMOD_LCTRL, 0x2E03}, KeyCase{"Digit3", SDL_SCANCODE_3, KMOD_NONE, 0x0433},
        KeyCase{"ShiftedDigit3", SDL_SCANCODE_3, KMOD_LSHIFT, 0x0423},
        KeyCase{"CapsLockDoesNotShiftDigits", SDL_SCANCODE_3, KMOD_CAPS, 0x0433},
        KeyCase{"Period", SDL_SCANCODE_PERIOD, KMOD_NONE, 0x342E},
        KeyCase{"ShiftedSlash", SDL_SCANCODE_SLASH, KMOD_LSHIFT, 0x353F},
        KeyCase{"Space", SDL_SCANCODE_SPACE, KMOD_NONE, 0x3920},
        KeyCase{"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C0D},
        KeyCase{"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x011B},
        KeyCase{"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, 0x0E08},
        KeyCase{"Tab", SDL_SCANCODE_TAB, KMOD_NONE, 0x0F09}, KeyCase{"Up", SDL_SCANCODE_UP, KMOD_NONE, 0x4800},
        KeyCase{"Down", SDL_SCANCODE_DOWN, KMOD_NONE, 0x5000}, KeyCase{"Left", SDL_SCANCODE_LEFT, KMOD_NONE, 0x4B00},
        KeyCase{"Right", SDL_SCANCODE_RIGHT, KMOD_NONE, 0x4D00}, KeyCase{"Home", SDL_SCANCODE_HOME, KMOD_NONE, 0x4700},
        KeyCase{"End", SDL_SCANCODE_END, KMOD_NONE, 0x4F00}, KeyCase{"PageUp", SDL_SCANCODE_PAGEUP, KMOD_NONE, 0x4900},
        KeyCase{"PageDown", SDL_SCANCODE_PAGEDOWN, KMOD_NONE, 0x5100},
        KeyCase{"Insert", SDL_SCANCODE_INSERT, KMOD_NONE, 0x5200},
        KeyCase{"Delete", SDL_SCANCODE_DELETE, KMOD_NONE, 0x5300}, KeyCase{"F1", SDL_SCANCODE_F1, KMOD_NONE, 0x3B00},
        KeyCase{"F10", SDL_SCANCODE_F10, KMOD_NONE, 0x4400}, KeyCase{"F11", SDL_SCANCODE_F11, KMOD_NONE, 0x8500},
        KeyCase{"F12IsTheWindowsScreenshot", SDL_SCANCODE_F12, KMOD_NONE, -1},
        KeyCase{"ShiftAloneGivesNothing", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, -1}),
    zelvane::test::case_name);
